/*
 * Carries out the removals of an uninstall through the door and turns each outcome into a report
 * and a count. For each item run calls removeTrahFile, which lets removeItem do the work, then
 * tells the sink and logs a failure. removeItem tries a bundle's plain removal first and goes on
 * to the ordinary one unless that settled the item. Both attempts fill the same ItemResult, so
 * what the first one learned is kept for the second.
 */
#include "RightView/Uninstall/Tool/YvbDeleteExecutor.h"

#include "Platform/FileOperations.h"
#include "Platform/ListedItem.h"
#include "Platform/Log.h"
#include "Platform/OpenFolder.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"

namespace {

ListedItem listedEntryOf(const YbAppItem& item)
{
    // A record whose listed entry has no path falls back to an item made from its path text.
    return item.listed.path.isEmpty() ? ListedItem::fromPath(item.path) : item.listed;
}

} // namespace

YvbDeleteExecutorServices YvbDeleteExecutorServices::from(const AppServices& app)
{
    return {app.door, app.files};
}

YvbDeleteExecutor::YvbDeleteExecutor(YvbDeleteExecutorServices services) : m_services(services) {}

YvbDeleteExecutor::Result YvbDeleteExecutor::run(const YbAppItemList& items, const std::atomic<bool>& stop,
                                                 const Sink& sink)
{
    Result result;
    for (const YbAppItemPtr& item : items) {
        if (stop.load(std::memory_order_relaxed)) {
            result.stopped = true;
            break;
        }
        if (removeTrahFile(item, sink))
            ++result.deleted;
        else
            ++result.failed;
    }
    return result;
}

bool YvbDeleteExecutor::removeTrahFile(const YbAppItemPtr& item, const Sink& sink)
{
    const ItemResult result = removeItem(*item);
    if (result.deleted) {
        if (sink.deleted)
            sink.deleted(item, result.existedAtStart);
        return true;
    }
    if (sink.failed)
        sink.failed(item);
    writeLog(QStringLiteral("Clean file failed: %1, error: %2").arg(item->path, result.error.localizedDescription()));
    return false;
}

YvbDeleteExecutor::ItemResult YvbDeleteExecutor::removeItem(const YbAppItem& item)
{
    ItemResult result;
    if (item.isApplicationBundle && removeBundlePlainly(item, &result))
        return result;

    switch (m_services.door->remove(listedEntryOf(item), RemovalMode::Ordinary, &result.error)) {
    case RemovalOutcome::Removed:
        result.deleted = true;
        result.existedAtStart = true;
        break;
    case RemovalOutcome::WasGone:
        // A bundle whose plain removal got part of it before failing was there all the same.
        result.deleted = true;
        break;
    // Neither counts as deleted; the error the door was given to fill goes back to the caller.
    case RemovalOutcome::Changed:
    case RemovalOutcome::Failed:
        break;
    }
    // A failed plain attempt may have left its error here, which must not stand beside a deletion
    // that then succeeded.
    if (result.deleted)
        result.error = Error();
    return result;
}

bool YvbDeleteExecutor::removeBundlePlainly(const YbAppItem& item, ItemResult* result)
{
    const ListedItem listed = listedEntryOf(item);
    const qsizetype slash = listed.path.lastIndexOf('/');
    // "/Applications/A.app" has its last slash at 13, giving parent "/Applications" and name
    // "A.app"; "/A.app" gives parent "/". A path without a slash, or ending in one, yields no
    // entry name and is left to the ordinary removal.
    if (slash < 0 || slash == listed.path.size() - 1)
        return false;
    const QByteArray parent = slash == 0 ? QByteArray("/") : listed.path.left(slash);
    const QByteArray name = listed.path.mid(slash + 1);

    FileOperations& files = *m_services.files;
    OpenFolder folder;
    ItemStatus status;
    if (!files.openFolder(parent, &folder, &result->error) || !files.entryStatus(folder, name, &status, &result->error))
        return false; // the guarded deleter tells what it is (gone, or a folder on the way changed)
    // A record with no known identity skips this comparison.
    if (listed.identity.isKnown() && !listed.identity.isSameEntry(status.identity()))
        return false; // another entry is there now: the guarded deleter keeps it and says so
    result->existedAtStart = true;
    if (m_services.door->removeEntryIn(folder, name, listed.identity, RemovalMode::Bundle, &result->error)
        == RemovalOutcome::Removed) {
        result->deleted = true;
        result->error = Error();
        return true;
    }
    // True for a changed item stops removeItem from trying the ordinary removal, and the item is
    // reported failed; other errors lead on to it.
    return FileOperations::isChangedItem(result->error);
}
