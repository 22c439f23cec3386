/*
 * Ties each page id to a factory for its controller; filling the table makes no page, which
 * happens when a factory is called with the services.
 */
#include "PageTable.h"

#include "RightView/Brower/InternetViewController.h"
#include "RightView/CleanJunker/CleanJunkerViewController.h"
#include "RightView/DiskManger/DiskViewController.h"
#include "RightView/Duplicate/DuplicateViewController.h"
#include "RightView/FileErase/FileShareController.h"
#include "RightView/LagFiles/LagFileViewController.h"
#include "RightView/QuickLink/HightActionViewController.h"
#include "RightView/QuitApps/TaskManagerViewController.h"
#include "RightView/StarupItems/StartupItemsViewController.h"
#include "RightView/Uninstall/UninstallViewController.h"

namespace {

// Page must be constructible from the services and convert, as a shared_ptr, to ViewDelegate. The
// lambda captures nothing, so the table holds no services.
template <class Page>
PageFactory pageOf()
{
    return [](const AppServices& services) { return std::make_shared<Page>(services); };
}

} // namespace

PageTable productPageTable()
{
    // Starts with ten empty factories; each is stored by id, so the order of the lines below does
    // not matter.
    PageTable table;
    table[PageId::CleanJunker] = pageOf<CleanJunkerViewController>();
    table[PageId::TaskManager] = pageOf<TaskManagerViewController>();
    table[PageId::Uninstall] = pageOf<UninstallViewController>();
    table[PageId::Internet] = pageOf<InternetViewController>();
    table[PageId::Duplicate] = pageOf<DuplicateViewController>();
    table[PageId::LagFile] = pageOf<LagFileViewController>();
    table[PageId::FileShare] = pageOf<FileShareController>();
    table[PageId::StartupItems] = pageOf<StartupItemsViewController>();
    table[PageId::Disk] = pageOf<DiskViewController>();
    table[PageId::HightAction] = pageOf<HightActionViewController>();
    return table;
}
