#include "RightView/Uninstall/Tool/UninstallItemWalker.h"

#include "Platform/DirectoryEnumerator.h"
#include "Public/PathStandardizer.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"

#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Where an entry leads, links followed: a folder's identity, or nothing.
struct FolderIdentity {
    bool isFolder = false;
    std::pair<quint64, quint64> id;
};

FolderIdentity folderIdentity(const DirectoryEnumerator::Entry& entry)
{
    if (entry.isDirectory())
        return {true, {entry.device, entry.inode}};
    if (!entry.isSymbolicLink())
        return {};
    const DirectoryEnumerator::Entry target = DirectoryEnumerator::describeFollowingLinks(entry.path);
    return {S_ISDIR(target.mode), {target.device, target.inode}};
}

} // namespace

QString UninstallItemWalker::sizingText() { return QStringLiteral("计算中…"); }

void UninstallItemWalker::walk(const QString& folder,
                               const std::function<bool(const QString&, const QString&, bool)>& take)
{
    const DirectoryEnumerator::Entry self = DirectoryEnumerator::describeFollowingLinks(folder);
    if (S_ISDIR(self.mode))
        walkFolder(folder, {self.device, self.inode}, take);
}

void UninstallItemWalker::walkFolder(const QString& folder, std::pair<quint64, quint64> folderId,
                                     const std::function<bool(const QString&, const QString&, bool)>& take)
{
    if (isStopped())
        return;
    m_folderPath.push_back(folderId);
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (isStopped())
            break;
        const FolderIdentity target = folderIdentity(entry);
        if (take(entry.path, entry.name, target.isFolder) || !target.isFolder)
            continue;
        // A folder already on the way down, reached again through a link: going in would repeat it.
        if (std::find(m_folderPath.cbegin(), m_folderPath.cend(), target.id) != m_folderPath.cend())
            continue;
        walkFolder(entry.path, target.id, take);
    }
    m_folderPath.pop_back();
}

void UninstallItemWalker::applicationsInPath(const QString& folder, const ApplicationFound& found)
{
    walk(folder, [&](const QString& path, const QString& name, bool leadsToFolder) {
        if (!leadsToFolder || PathNames::extension(name) != QLatin1String("app"))
            return false;
        const QString canonical = QFileInfo(PathStandardizer::standardize(path)).canonicalFilePath();
        if (canonical.isEmpty() || canonical.contains(QLatin1String("/Contents/"))
            || m_discoveredApplicationPaths.contains(canonical))
            return true;
        m_discoveredApplicationPaths.insert(canonical);
        YbAppItemPtr record = RelatedAppFilesScanner::constructItem(path, 1);
        if (record->isSystemApp)
            return true;
        record->bIsGetSize = true;
        record->setSize(sizingText());
        found(record);
        return true;
    });
}

void UninstallItemWalker::widgetsInPath(const QString& folder, YbAppItemList& widgets)
{
    walk(folder, [&](const QString& path, const QString& name, bool) {
        if (PathNames::extension(name) != QLatin1String("wdgt"))
            return false;
        widgets.append(RelatedAppFilesScanner::constructItem(path, 1));
        return true;
    });
}

void UninstallItemWalker::pluginsInPath(const QString& folder, YbAppItemList& plugins)
{
    static const QStringList extensions = {
        QStringLiteral("app"),         QStringLiteral("plugin"),     QStringLiteral("webplugin"),
        QStringLiteral("component"),   QStringLiteral("mdimporter"), QStringLiteral("qlgenerator"),
        QStringLiteral("dictionary"),  QStringLiteral("safariextz"),
    };
    walk(folder, [&](const QString& path, const QString& name, bool) {
        if (!extensions.contains(PathNames::extension(name)))
            return false;
        plugins.append(RelatedAppFilesScanner::constructItem(path, 1));
        return true;
    });
}
