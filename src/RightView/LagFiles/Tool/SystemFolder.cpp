#include "RightView/LagFiles/Tool/SystemFolder.h"

#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Door/KwPathSafety.h"

#include <QDir>
#include <mutex>

namespace {

struct Table {
    QString source;
    QString home;
    QStringList paths;
};

Table loadTable(const QString& source, const QString& home)
{
    Table table{source, home, {}};
    const QVariantMap dictionary = PropertyList::readDictionary(source).value_or(QVariantMap());
    for (int j = 0; j < dictionary.size(); ++j) {
        const QString value = dictionary.value(QString::number(j)).toString();
        if (!value.isEmpty())
            table.paths << SystemFolder::standardForm(value);
    }
    const QString homeFolder = SystemFolder::standardForm(PlatformFolders::homeDirectory());
    if (homeFolder.startsWith(QLatin1Char('/'))) {
        for (const QString& folder : KwHomeSystemFolders(homeFolder))
            table.paths << SystemFolder::standardForm(folder);
    }
    return table;
}

} // namespace

QString SystemFolder::standardForm(const QString& path)
{
    if (path.isEmpty())
        return path;
    // cleanPath folds repeated separators, "." and ".." and drops a trailing "/"; a relative path
    // is never a system path and stays relative.
    return QDir::cleanPath(path);
}

QStringList SystemFolder::systemPaths()
{
    static std::mutex mutex;
    static Table table;
    const QString source = PlatformFolders::resourcePath(QStringLiteral("SystemFile.plist"));
    // The home is looked up again only when the environment names another one.
    const QString home = qEnvironmentVariable("HOME");
    std::lock_guard lock(mutex);
    if (table.source != source || table.home != home)
        table = loadTable(source, home);
    return table.paths;
}

bool SystemFolder::isSystemFileWithFilePath(const QString& path)
{
    const QString standard = standardForm(path);
    if (standard.isEmpty())
        return false;
    return systemPaths().contains(standard);
}

bool SystemFolder::holdsSystemPath(const QString& path)
{
    const QString standard = standardForm(path);
    if (standard.isEmpty())
        return false;
    const QString prefix = standard.endsWith(QLatin1Char('/')) ? standard : standard + QLatin1Char('/');
    for (const QString& system : systemPaths())
        if (system == standard || system.startsWith(prefix))
            return true;
    return false;
}
