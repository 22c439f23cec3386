#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

TempHome::TempHome()
    : m_dir(QDir::currentPath() + QStringLiteral("/home-XXXXXX"))
{
    m_path = QFileInfo(m_dir.path()).canonicalFilePath();
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_savedHome = qgetenv("HOME");
    qputenv("HOME", m_path.toLocal8Bit());
}

TempHome::~TempHome()
{
    if (m_hadHome)
        qputenv("HOME", m_savedHome);
    else
        qunsetenv("HOME");
}

QString TempHome::path() const { return m_path; }

QString TempHome::file(const QString& relative) const { return m_path + QLatin1Char('/') + relative; }

QString TempHome::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return target;
}

QString TempHome::makeDir(const QString& relative) const
{
    const QString target = file(relative);
    QDir().mkpath(target);
    return target;
}

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
