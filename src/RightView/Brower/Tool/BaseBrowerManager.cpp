/*
 * Lists files and folders as QVariantMap records, removes listed ones and opens browser databases
 * for reading. Records from getItemDataByPath and getPrivacyItemArrayByPath have the same shape,
 * and cleanPrivacyFileArray reads just their "path" key, so it can take either. Nothing is
 * remembered between calls: the caller passes in the file operations and the door that removals go
 * through.
 */
#include "RightView/Brower/Tool/BaseBrowerManager.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/PlatformFolders.h"
#include "Door/PathStandardizer.h"
#include "Door/RemovalDoor.h"
#include "RightView/Brower/Tool/BrowserDatabase.h"

namespace {

QVariantMap itemRecord(const QString& path, bool isDirectory)
{
    return QVariantMap{{QStringLiteral("isDirectory"), isDirectory},
                       {QStringLiteral("itemName"), BaseBrowerManager::getFileNameByPath(path)},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("totalSubNum"), 1}};
}

// How many levels below root the path lies (1 for root's own items).
qint64 levelBelow(const QString& root, const QString& path)
{
    // Counts the slashes after root: for root "/a", the path "/a/b/c" leaves "/b/c" and gives 2.
    // root must come without a trailing slash, or the result is one too low.
    return path.mid(root.size()).count(QLatin1Char('/'));
}

} // namespace

QString BaseBrowerManager::getUserHomeDirectory() { return PlatformFolders::homeDirectory(); }

std::unique_ptr<BrowserDatabase> BaseBrowerManager::openDatabaseAtPath(FileOperations& files, const QString& path)
{
    return BrowserDatabase::openForReading(files, path);
}

void BaseBrowerManager::closeDatabase(std::unique_ptr<BrowserDatabase>& database) { database.reset(); }

std::unique_ptr<BrowserDatabase> BaseBrowerManager::getReadableDBByPath(FileOperations& files, const QString& path,
                                                                        bool running) const
{
    // The caller decides whether the browser counts as running; if so, a copy is opened and not
    // the file itself.
    return running ? BrowserDatabase::openCopy(files, path) : openDatabaseAtPath(files, path);
}

QString BaseBrowerManager::getFileNameByPath(const QString& path)
{
    // A path without a slash is returned whole, and one that ends in a slash gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

std::optional<QVariantMap> BaseBrowerManager::getItemDataByPath(FileOperations& files, const QString& path)
{
    ItemStatus status;
    if (path.isEmpty() || !files.itemStatus(path, &status, nullptr))
        return std::nullopt;
    return itemRecord(path, status.isDirectory());
}

QList<QVariantMap> BaseBrowerManager::getPrivacyItemArrayByPath(FileOperations& files, const QString& path,
                                                               qint64 fileLevel, bool scanApp, bool includeDirectory)
{
    QList<QVariantMap> items;
    // The lambda's answer says whether to go down into the entry. Symbolic links and entries with
    // mode 0 are neither listed nor entered.
    DirectoryEnumerator::enumerateDeeply(path, false, [&](const DirectoryEnumerator::Entry& entry) {
        if (entry.isSymbolicLink() || entry.mode == 0)
            return false;
        const bool isDirectory = entry.isDirectory();
        // Files are always listed; with includeDirectory off, a directory is listed only if it can
        // be deleted.
        if (!isDirectory || includeDirectory || files.isDeletableFile(entry.path))
            items.append(itemRecord(entry.path, isDirectory));
        // The entry is already listed at this point, so fileLevel 1 gives root's own items and
        // nothing deeper; -1 means no limit.
        if (fileLevel != -1 && levelBelow(path, entry.path) >= fileLevel)
            return false;
        return !(scanApp && DirectoryEnumerator::isPackage(entry));
    });
    return items;
}

// Works through the whole list even after a failure. Items without a path or that cannot be
// deleted are skipped and do not count as failures, so an empty list also answers true.
bool BaseBrowerManager::cleanPrivacyFileArray(const QList<QVariantMap>& items, RemovalDoor& door,
                                              FileOperations& files)
{
    bool noneFailed = true;
    for (const QVariantMap& item : items) {
        const QString path = item.value(QStringLiteral("path")).toString();
        if (path.isEmpty() || !files.isDeletableFile(path))
            continue;
        if (door.remove(ListedItem::fromPath(PathStandardizer::folded(path)), RemovalMode::Quick) != RemovalOutcome::Removed)
            noneFailed = false;
    }
    return noneFailed;
}
