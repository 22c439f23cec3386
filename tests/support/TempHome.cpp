#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// The deleter's fixed blacklisted roots. A fixture home inside one of them would make the rules
// refuse its paths for that reason, and a test about another rule would pass whatever that rule
// does.
const char* const blacklistedRoots[] = {"/System", "/Library", "/usr", "/bin",  "/sbin",  "/etc", "/var",
                                        "/tmp",    "/Volumes", "/private", "/dev", "/cores", "/home"};

QString blacklistedRootHolding(const QString& folder)
{
    for (const char* root : blacklistedRoots) {
        const QString r = QString::fromLatin1(root);
        if (folder == r || folder.startsWith(r + QLatin1Char('/')))
            return r;
    }
    return QString();
}

// Where fixture homes are made: POMVEX_FIXTURE_PARENT when set (it must qualify), else the first of
// the working folder (the build's test folder), /srv/pomvex-fixtures (made when it can be, open to
// every user like a build folder, for the tests that drop their rights) and the user's home folder
// that lies outside every blacklisted root, in its real form. A build under /tmp or a home under
// /home thus still gets fixture homes the rules judge by the rule a test names.
QString fixtureParent()
{
    static const QString parent = [] {
        if (qEnvironmentVariableIsSet("POMVEX_FIXTURE_PARENT")) {
            const QString chosen = qEnvironmentVariable("POMVEX_FIXTURE_PARENT");
            const QString real = QFileInfo(chosen).canonicalFilePath();
            if (real.isEmpty())
                qFatal("The folder for fixture homes, %s, does not exist.", qPrintable(chosen));
            const QString root = blacklistedRootHolding(real);
            if (!root.isEmpty())
                qFatal("POMVEX_FIXTURE_PARENT is %s, inside the blacklisted folder %s, where the path-safety "
                       "rules refuse everything: choose a folder outside every blacklisted one.",
                       qPrintable(real), qPrintable(root));
            return real;
        }
        const QString shared = QStringLiteral("/srv/pomvex-fixtures");
        for (const QString& candidate : {QDir::currentPath(), shared, QDir::homePath()}) {
            if (candidate == shared && (!QDir().mkpath(candidate) || ::chmod(qPrintable(candidate), 0755) != 0))
                continue;
            const QString real = QFileInfo(candidate).canonicalFilePath();
            if (!real.isEmpty() && blacklistedRootHolding(real).isEmpty() && QFileInfo(real).isWritable())
                return real;
        }
        qFatal("No folder for fixture homes outside the blacklisted folders (the working folder %s, %s, "
               "the home folder %s): set POMVEX_FIXTURE_PARENT to a folder outside every blacklisted one.",
               qPrintable(QDir::currentPath()), qPrintable(shared), qPrintable(QDir::homePath()));
        return QString();
    }();
    return parent;
}

} // namespace

TempHome::TempHome()
    : m_dir(fixtureParent() + QStringLiteral("/home-XXXXXX"))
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
    return writeFileAt(file(relative), bytes);
}

QString TempHome::writeFileAt(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QByteArray TempHome::readFileAt(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
