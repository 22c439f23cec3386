/*
 * Turns each deletion request into a call on the removal door, after refusing the trash folders
 * themselves. Requests by path text fold the path first and reduce the door's outcome to yes or
 * no. Requests for listed items keep the path's bytes and the identity, and hand back the outcome
 * itself. A batch is split where needed, so that entries that may be trash folders take the
 * single-item way and the others reach the door in one call.
 */
#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"

#include "Platform/Error.h"
#include "Platform/ListedFolder.h"
#include "Platform/ListedItem.h"
#include "Platform/Log.h"
#include "Door/PathStandardizer.h"
#include "Door/RemovalDoor.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>

namespace {

void logFailure(const QString& path, const Error& error)
{
    writeLog(QStringLiteral("删除文件失败: %1, 错误域: %2, 错误码: %3, 详情: %4")
                 .arg(path, error.domain(), QString::number(error.code()), error.userInfoDescription()));
}

// Carries the door's error domain although the door was not called, so a refusal is logged in the
// same form as a failure the door reports.
Error trashRootRefusal(const QString& path)
{
    return Error(RemovalDoor::errorDomain, 1002,
                 {{Error::LocalizedDescriptionKey, QStringLiteral("废纸篓文件夹本身不删除: ") + path},
                  {Error::FilePathKey, path}});
}

} // namespace

FastCleanFileNode::FastCleanFileNode(RemovalDoor* door, MountedVolumes* mounts, RightRequest requestRight)
    : m_door(door), m_mounts(mounts), m_requestRight(std::move(requestRight))
{
}

bool FastCleanFileNode::deleteItem(const QString& path, Error* error)
{
    if (FindJunkerPath::isTrashRoot(path, m_mounts)) {
        setError(error, trashRootRefusal(path));
        return false;
    }
    // "Cleaned" must mean the item is gone: the door answers Removed or WasGone only when it saw
    // that for itself, never on the administrator removal's report alone.
    const RemovalOutcome outcome =
        m_door->remove(ListedItem::fromPath(PathStandardizer::folded(path)), RemovalMode::Ordinary, error);
    return outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone;
}

bool FastCleanFileNode::removeFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    Error error;
    if (deleteItem(path, &error))
        return true;
    logFailure(path, error);
    return false;
}

RemovalOutcome FastCleanFileNode::removeListedItem(const QByteArray& path, const ItemIdentity& identity)
{
    return removeListed(path, identity, false);
}

void FastCleanFileNode::removeListedEntries(const ListedFolder& batch, const EntryOutcome& report)
{
    // A trash folder is named ".Trash" or lies in a ".Trashes" folder: such an entry goes alone,
    // so that the trash folders themselves are refused as removeListedItem refuses them.
    const bool inTrashes = batch.folder.path.endsWith("/.Trashes");
    const auto goesAlone = [&](const ListedFolder::Entry& entry) { return inTrashes || entry.name == ".Trash"; };
    // The rest of the batch: the whole batch unless an entry goes alone.
    const ListedFolder* together = &batch;
    // Declared outside the branch because together may point to it until the door's call below has
    // ended.
    ListedFolder rest;
    // Maps a position in rest back to the caller's index. With entries a, .Trash, b it becomes {0,
    // 2}: .Trash is reported as 1 from the loop, and the door's index 1, which is b, is reported
    // as 2.
    std::vector<qsizetype> restIndex;
    if (std::any_of(batch.entries.cbegin(), batch.entries.cend(), goesAlone)) {
        rest.folder = batch.folder;
        for (qsizetype i = 0; i < qsizetype(batch.entries.size()); ++i) {
            const ListedFolder::Entry& entry = batch.entries[size_t(i)];
            if (goesAlone(entry)) {
                const QByteArray path = batch.folder.path + '/' + entry.name;
                // Both calls log their own failures, so nothing is logged here.
                report(i, entry.onlyIfEmpty ? removeListedEmptyFolder(path, entry.identity)
                                            : removeListedItem(path, entry.identity));
                continue;
            }
            rest.entries.push_back(entry);
            restIndex.push_back(i);
        }
        together = &rest;
    }
    // True when each entry went alone or the batch was empty; the door is then not called.
    if (together->entries.empty())
        return;
    m_door->removeListedEntries(*together, [&](qsizetype index, RemovalOutcome outcome, const Error& error) {
        const ListedFolder::Entry& entry = together->entries[size_t(index)];
        // A folder that still holds entries only loses its log line; its outcome is reported
        // unchanged.
        const bool stays = entry.onlyIfEmpty && error.is(Error::PosixDomain, ENOTEMPTY);
        if (outcome != RemovalOutcome::Removed && outcome != RemovalOutcome::WasGone && !stays)
            logFailure(ListedItem(together->folder.path + '/' + entry.name, entry.identity).displayPath(), error);
        // restIndex is filled only when the batch was split, so it must not be read while together
        // is still the caller's batch.
        report(together == &batch ? index : restIndex[size_t(index)], outcome);
    });
}

RemovalOutcome FastCleanFileNode::removeListedEmptyFolder(const QByteArray& path, const ItemIdentity& identity)
{
    return removeListed(path, identity, true);
}

RemovalOutcome FastCleanFileNode::removeListed(const QByteArray& path, const ItemIdentity& identity, bool onlyIfEmpty)
{
    const ListedItem item(path, identity);
    const QString text = item.displayPath();
    if (path.isEmpty())
        return RemovalOutcome::Failed;
    Error error;
    // Starts as Failed because the trash refusal below sets only the error; the refusal is then
    // logged and returned like a failed removal.
    RemovalOutcome outcome = RemovalOutcome::Failed;
    if (FindJunkerPath::isTrashRoot(text, m_mounts))
        error = trashRootRefusal(text);
    else if (onlyIfEmpty)
        outcome = m_door->remove(item, RemovalMode::EmptyFolder, &error);
    else
        outcome = m_door->remove(item, RemovalMode::Ordinary, &error);
    // A folder still holding entries (ones the scan did not show, or new ones) rightly stays.
    const bool stays = onlyIfEmpty && error.is(Error::PosixDomain, ENOTEMPTY);
    if (outcome != RemovalOutcome::Removed && outcome != RemovalOutcome::WasGone && !stays)
        logFailure(text, error);
    return outcome;
}

bool FastCleanFileNode::removeEmptyFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    Error error;
    // The lambda brings the trash refusal and the door's answer to one result, so both kinds of
    // failure reach the single log call below. Unlike removeListed, that call makes no exception
    // for a folder that still holds entries.
    const bool removed = [&] {
        if (FindJunkerPath::isTrashRoot(path, m_mounts)) {
            error = trashRootRefusal(path);
            return false;
        }
        // The door's own removal, after its rules: rmdir, so a file written meanwhile stays.
        const RemovalOutcome outcome =
            m_door->remove(ListedItem::fromPath(PathStandardizer::folded(path)), RemovalMode::EmptyFolder, &error);
        return outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone;
    }();
    if (!removed)
        logFailure(path, error);
    return removed;
}

bool FastCleanFileNode::deleteWithAuthorization(const QString& path)
{
    // The empty function is tested first, since calling an empty std::function throws; without one
    // the right counts as refused.
    if (!m_requestRight || !m_requestRight(QStringLiteral("需要授权删除缓存文件"))) {
        writeLog(QStringLiteral("用户拒绝授权"));
        return false;
    }
    // No error is collected, so a failure shows only in the returned false.
    return deleteItem(path, nullptr);
}
