/*
 * Gathers the full paths that count as system paths into one list, each put through the same
 * folding as the paths asked about later, so that both questions come down to plain text
 * comparison.
 */
#include "RightView/LagFiles/Tool/SystemFolder.h"

#include "Platform/PropertyList.h"
#include "Door/KwPathSafety.h"

#include <QDir>

SystemFolder SystemFolder::load(const QString& tableFile, const QString& home)
{
    SystemFolder table;
    const QVariantMap dictionary = PropertyList::readDictionary(tableFile).value_or(QVariantMap());
    // Entries are looked up by number because the map sorts its keys as text, "10" before "2". The
    // bound is the entry count, so with three entries the keys tried are "0", "1" and "2".
    for (int j = 0; j < dictionary.size(); ++j) {
        const QString value = dictionary.value(QString::number(j)).toString();
        if (!value.isEmpty())
            table.m_paths << standardForm(value);
    }
    const QString homeFolder = standardForm(home);
    if (homeFolder.startsWith(QLatin1Char('/'))) {
        for (const QString& folder : KwHomeSystemFolders(homeFolder))
            table.m_paths << standardForm(folder);
    }
    return table;
}

QString SystemFolder::standardForm(const QString& path)
{
    if (path.isEmpty())
        return path;
    // cleanPath folds repeated separators, "." and ".." and drops a trailing "/"; a relative path
    // is never a system path and stays relative.
    return QDir::cleanPath(path);
}

bool SystemFolder::isSystemFileWithFilePath(const QString& path) const
{
    const QString standard = standardForm(path);
    if (standard.isEmpty())
        return false;
    return m_paths.contains(standard);
}

bool SystemFolder::holdsSystemPath(const QString& path) const
{
    const QString standard = standardForm(path);
    if (standard.isEmpty())
        return false;
    // The closing "/" keeps "/usr" from matching "/usrlocal"; the root already ends in one, and
    // "//" would match nothing.
    const QString prefix = standard.endsWith(QLatin1Char('/')) ? standard : standard + QLatin1Char('/');
    for (const QString& system : m_paths)
        if (system == standard || system.startsWith(prefix))
            return true;
    return false;
}
