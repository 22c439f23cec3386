/*
 * Removes startup items and sorts them into removed and failed. removeLoginItem chooses the way by
 * the record's source: login items go to removeListEntries, which works on the session's list, and
 * the rest go to removeListedFile, which hands the entry to the door. Only a listed file that is
 * gone afterwards is forgotten by the sources.
 */
#include "RightView/StarupItems/Tool/StartupItemRemover.h"

#include "Platform/LoginItemList.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"
#include "RightView/StarupItems/Tool/StartupItemSources.h"

StartupItemRemover::Services StartupItemRemover::Services::from(const AppServices& app)
{
    Services services;
    services.loginItems = app.loginItems;
    services.door = app.door;
    return services;
}

StartupItemRemover::StartupItemRemover(Services services) : m_services(services) {}

bool StartupItemRemover::removeLoginItem(const JtLoginStartItemPtr& record)
{
    if (!record)
        return false;
    if (record->source == JtLoginStartItem::Source::LoginItem)
        return removeListEntries(*record);
    if (!removeListedFile(*record))
        return false;
    // Without this, shownList would go on merging the record from its source list until a refresh
    // prunes it.
    if (m_services.sources)
        m_services.sources->forget(record);
    return true;
}

StartupItemRemover::Result StartupItemRemover::removeItems(const JtLoginStartItemList& records)
{
    Result result;
    for (const JtLoginStartItemPtr& record : records)
        (removeLoginItem(record) ? result.removed : result.failed).append(record);
    return result;
}

bool StartupItemRemover::removeListEntries(const JtLoginStartItem& record)
{
    LoginItemList* list = m_services.loginItems;
    // A missing list and a list that cannot be read end alike: no snapshot, and the removal counts
    // as failed.
    const std::optional<QList<LoginItemList::Item>> snapshot = list ? list->snapshot() : std::nullopt;
    if (!snapshot)
        return false;
    // An entry's file goes through the door, only while it is the file the list checked.
    RemovalDoor* door = m_services.door;
    const LoginItemList::EntryRemover removeEntry = [door](const OpenFolder& folder, const QByteArray& name,
                                                           const ItemIdentity& identity) {
        return door && door->removeEntryIn(folder, name, identity, RemovalMode::LoginItem) == RemovalOutcome::Removed;
    };
    // Several entries may open the same path, so the loop does not stop at the first match. If 3
    // match and 1 is removed, the answer is still true.
    bool removed = false;
    for (const LoginItemList::Item& item : *snapshot) {
        // The entry's URL goes through the same conversion that made record.path; the two texts
        // match only while both sides use loginItemPath.
        if (item.url.isEmpty() || StartupItemSources::loginItemPath(item.url) != record.path)
            continue;
        if (list->removeItem(item, removeEntry))
            removed = true;
    }
    return removed;
}

bool StartupItemRemover::removeListedFile(const JtLoginStartItem& record)
{
    if (!m_services.door)
        return false;
    // The deleter removes the entry only while it is the one the scan listed; an entry already
    // gone leaves nothing to remove.
    const ListedItem item = record.listing.path.isEmpty() ? ListedItem::fromPath(record.path) : record.listing;
    // An entry already gone counts as success, so its record leaves the lists too. A changed entry
    // is left in place and reported as failed.
    switch (m_services.door->remove(item, RemovalMode::Ordinary)) {
    case RemovalOutcome::Removed:
    case RemovalOutcome::WasGone:
        return true;
    case RemovalOutcome::Changed:
    case RemovalOutcome::Failed:
        return false;
    }
    return false;
}
