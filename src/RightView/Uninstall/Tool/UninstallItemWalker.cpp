/*
 * Walks a folder tree depth first and hands each entry to a callback that decides whether it is a
 * find. The three public searches differ only in that callback: answering true ends the descent at
 * that entry, answering false lets the walk go into it if it leads to a folder. The bounds, device
 * and mount are set anew by each walk, while the set of applications already found carries over
 * from one walk to the next.
 */
#include "RightView/Uninstall/Tool/UninstallItemWalker.h"

#include "Platform/DirectoryEnumerator.h"
#include "Door/PathStandardizer.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"

#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

QString UninstallItemWalker::sizingText() { return QStringLiteral("计算中…"); }

void UninstallItemWalker::walk(const QString& folder, const QStringList& searchFolders, const Take& take)
{
    const DirectoryEnumerator::Entry self = DirectoryEnumerator::describeFollowingLinks(folder);
    if (!S_ISDIR(self.mode) || DirectoryEnumerator::isOnPseudoFileSystem(m_fileSystems, folder))
        return;
    m_bounds.clear();
    QStringList given = searchFolders;
    if (!given.contains(folder))
        given.append(folder);
    for (const QString& searchFolder : given) {
        // Both spellings are kept because link targets are compared in resolved form, while a
        // search folder may itself be reached through a link. A folder that does not exist has no
        // canonical path and adds only its standardized one.
        for (const QString& bound : {PathStandardizer::standardize(searchFolder), QFileInfo(searchFolder).canonicalFilePath()}) {
            if (!bound.isEmpty() && !m_bounds.contains(bound))
                m_bounds.append(bound);
        }
    }
    m_device = self.device;
    m_mountId = self.mountId;
    walkFolder(folder, {self.device, self.inode}, take);
}

bool UninstallItemWalker::isInsideSearchFolders(const QString& resolved) const
{
    if (resolved.isEmpty())
        return false;
    // Equality is tested before the character after the bound is read, which keeps that index in
    // range. The slash test makes "/Applications2" fall outside "/Applications".
    return std::any_of(m_bounds.cbegin(), m_bounds.cend(), [&](const QString& bound) {
        return bound == QLatin1String("/") || resolved == bound
               || (resolved.startsWith(bound) && resolved.at(bound.size()) == QLatin1Char('/'));
    });
}

// An empty answer means "not a folder to enter": plain files get it, and so do links that are
// broken or lead out of the search folders. The entry itself is still offered to the callback.
UninstallItemWalker::Target UninstallItemWalker::targetOf(const QString& path, bool isLink, bool isFolder) const
{
    if (!isFolder && !isLink)
        return {};
    // A link is looked through only when where it leads stays inside the search folders.
    if (isLink && !isInsideSearchFolders(QFileInfo(path).canonicalFilePath()))
        return {};
    const DirectoryEnumerator::Entry target = DirectoryEnumerator::describeFollowingLinks(path);
    return {S_ISDIR(target.mode), {target.device, target.inode}, target.mountId};
}

void UninstallItemWalker::walkFolder(const QString& folder, std::pair<quint64, quint64> folderId, const Take& take)
{
    if (isStopped())
        return;
    // Holds only the folders from the start down to this one. Each push needs its pop, which is
    // why a stop inside the loop breaks instead of returning.
    m_folderPath.push_back(folderId);
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (isStopped())
            break;
        const Target target = targetOf(entry.path, entry.isSymbolicLink(), entry.isDirectory());
        if (take(entry.path, entry.name, target.isFolder) || !target.isFolder)
            continue;
        // Another disk mounted here (or a pseudo file system): not the disk this walk walks.
        if (target.id.first != m_device || (m_mountId && target.mountId && target.mountId != m_mountId))
            continue;
        // A folder already on the way down, reached again through a link: going in would repeat it.
        if (std::find(m_folderPath.cbegin(), m_folderPath.cend(), target.id) != m_folderPath.cend())
            continue;
        walkFolder(entry.path, target.id, take);
    }
    m_folderPath.pop_back();
}

void UninstallItemWalker::applicationsInPath(const QString& folder, const QStringList& searchFolders,
                                             const ApplicationFound& found)
{
    walk(folder, searchFolders, [&](const QString& path, const QString& name, bool leadsToFolder) {
        if (!leadsToFolder || PathNames::extension(name) != QLatin1String("app"))
            return false;
        // The resolved path serves as the key, so an application and a link to it count as one. A
        // bundle inside another one's Contents is passed over, and true keeps the walk out of it.
        const QString canonical = QFileInfo(PathStandardizer::standardize(path)).canonicalFilePath();
        if (canonical.isEmpty() || canonical.contains(QLatin1String("/Contents/"))
            || m_discoveredApplicationPaths.contains(canonical))
            return true;
        // Remembered before the system check, so a system application met again is dropped without
        // building its record a second time.
        m_discoveredApplicationPaths.insert(canonical);
        YbAppItemPtr record = RelatedAppFilesScanner::constructItem(m_files, path, 1);
        if (record->isSystemApp)
            return true;
        // Replaces the "0KB" from constructItem, so the row reads as still being sized when found
        // receives it.
        record->bIsGetSize = true;
        record->setSize(sizingText());
        found(record);
        return true;
    });
}

void UninstallItemWalker::widgetsInPath(const QString& folder, const QStringList& searchFolders,
                                        YbAppItemList& widgets)
{
    // Whether the entry leads to a folder is ignored, and nothing is remembered between finds, so
    // a widget reachable by two paths is listed twice.
    walk(folder, searchFolders, [&](const QString& path, const QString& name, bool) {
        if (PathNames::extension(name) != QLatin1String("wdgt"))
            return false;
        widgets.append(RelatedAppFilesScanner::constructItem(m_files, path, 1));
        return true;
    });
}

void UninstallItemWalker::pluginsInPath(const QString& folder, const QStringList& searchFolders,
                                        YbAppItemList& plugins)
{
    static const QStringList extensions = {
        QStringLiteral("app"),         QStringLiteral("plugin"),     QStringLiteral("webplugin"),
        QStringLiteral("component"),   QStringLiteral("mdimporter"), QStringLiteral("qlgenerator"),
        QStringLiteral("dictionary"),  QStringLiteral("safariextz"),
    };
    // Plain files match as well as folders, and a match is not entered, so plugins inside a listed
    // bundle get no record of their own.
    walk(folder, searchFolders, [&](const QString& path, const QString& name, bool) {
        if (!extensions.contains(PathNames::extension(name)))
            return false;
        plugins.append(RelatedAppFilesScanner::constructItem(m_files, path, 1));
        return true;
    });
}
