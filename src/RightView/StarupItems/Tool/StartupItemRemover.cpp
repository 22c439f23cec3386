#include "RightView/StarupItems/Tool/StartupItemRemover.h"

#include "Platform/FileOperations.h"
#include "Platform/LoginItemList.h"
#include "Public/GetAuthorization.h"
#include "RightView/StarupItems/Tool/StartupItemSources.h"

#include <sys/stat.h>

StartupItemRemover::Services StartupItemRemover::Services::sharedServices()
{
    Services services;
    services.loginItems = &LoginItemList::shared();
    services.deleter = GetAuthorization::sharedAuthorization();
    services.files = &FileOperations::shared();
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
    const std::optional<QList<LoginItemList::Item>> snapshot = list ? list->snapshot() : std::nullopt;
    if (!snapshot)
        return false;
    bool removed = false;
    for (const LoginItemList::Item& item : *snapshot) {
        if (item.url.isEmpty() || StartupItemSources::loginItemPath(item.url) != record.path)
            continue;
        if (list->removeItem(item))
            removed = true;
    }
    return removed;
}

bool StartupItemRemover::removeListedFile(const JtLoginStartItem& record)
{
    if (!m_services.deleter)
        return false;
    // The deleter takes a path; the entry there is first compared with the one the scan listed.
    const JtLoginStartItem::Listing& listed = record.listing;
    if (listed.inode != 0 && m_services.files) {
        ItemStatus now;
        Error error;
        if (!m_services.files->itemStatus(record.path, &now, &error))
            return FileOperations::isNoSuchItem(error);
        if (now.device != listed.device || now.inode != listed.inode || (now.mode & S_IFMT) != listed.type)
            return false;
    }
    return m_services.deleter->synFastRemovePath(record.path);
}
