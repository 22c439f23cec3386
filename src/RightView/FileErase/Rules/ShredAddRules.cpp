#include "RightView/FileErase/Rules/ShredAddRules.h"

#include "Platform/PathFileSystem.h"
#include "Platform/PathNames.h"
#include "Platform/ProtectedFolders.h"
#include "Platform/ScanFileSystem.h"
#include "Door/KwPathSafety.h"
#include "Door/PathStandardizer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The folder part of an absolute path whose last component is a plain name.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

QString ShredAddRules::canonicalPath(const QString& path) const
{
    if (path.isEmpty())
        return QString();
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    // Trailing and repeated separators name nothing of their own.
    while (absolute.size() > 1 && absolute.endsWith(QLatin1Char('/')))
        absolute.chop(1);
    absolute.replace(QRegularExpression(QStringLiteral("/{2,}")), QStringLiteral("/"));
    if (absolute == QLatin1String("/"))
        return absolute;
    const QString name = PathNames::lastComponent(absolute);
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        // The path names a folder reached through its own components: resolve it whole.
        const QByteArray resolved = m_files.resolvedPath(QFile::encodeName(absolute));
        return resolved.isEmpty() ? PathStandardizer::folded(absolute) : QFile::decodeName(resolved);
    }
    const QString folder = folderOf(absolute);
    const QByteArray resolvedFolder = m_files.resolvedPath(QFile::encodeName(folder));
    if (resolvedFolder.isEmpty())
        return PathStandardizer::folded(absolute);
    return PathNames::join(QFile::decodeName(resolvedFolder), name);
}

bool ShredAddRules::isRefusedRoot(const QString& canonical, const QString& home) const
{
    if (canonical.isEmpty() || canonical == QLatin1String("/"))
        return true;
    const QString folder = folderOf(canonical);
    if (folder == QLatin1String("/") || folder == QLatin1String("/private"))
        return true;
    const QString standardHome = canonicalPath(home);
    if (standardHome.isEmpty())
        return false;
    // The home, what holds it, and the home's own system folders, which are never erased whole.
    return KwPathIsInsideRoot(standardHome, canonical) || KwHomeSystemFolders(standardHome).contains(canonical);
}

bool ShredAddRules::isNtfsType(const QString& type, const QString& deviceType)
{
    if (type.contains(QLatin1String("ntfs"), Qt::CaseInsensitive))
        return true;
    return type == QLatin1String("fuseblk") && deviceType.contains(QLatin1String("ntfs"), Qt::CaseInsensitive);
}

bool ShredAddRules::isOnNtfs(const QString& path) const
{
    const FileSystemFacts facts = m_fileSystems.fileSystemOfPath(path);
    return facts.found && isNtfsType(facts.type, facts.deviceType);
}

ShredAddRules::Outcome ShredAddRules::judge(const QStringList& chosen, const QStringList& listedPaths,
                                            const QString& home, const ProtectedFolders& protectedFolders) const
{
    Outcome outcome;
    for (const QString& path : chosen) {
        if (isOnNtfs(path)) {
            outcome.refusedForNtfs = true;
            return outcome;
        }
    }
    QSet<QString> listed;
    for (const QString& path : listedPaths)
        listed.insert(canonicalPath(path));
    for (const QString& path : chosen) {
        const QString canonical = canonicalPath(path);
        // A bind mount's canonical path is its own: the folder is told by what it is.
        const ScanStatus own = m_files.status(QFile::encodeName(canonical), false);
        if (isRefusedRoot(canonical, home) || (own.isDirectory() && protectedFolders.contains(own.device, own.inode))) {
            outcome.endedAtRoot = true;
            break;
        }
        if (listed.contains(canonical))
            continue;
        listed.insert(canonical);
        const ScanStatus status = m_files.status(QFile::encodeName(canonical), true);
        outcome.additions.append({canonical, status.isDirectory()});
    }
    return outcome;
}
