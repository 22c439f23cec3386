#include "Platform/LoginItemList.h"

#include "Platform/AutostartLoginItemList.h"

#include <atomic>

namespace {

std::atomic<LoginItemList*> installedList{nullptr};

} // namespace

LoginItemList& LoginItemList::shared()
{
    if (LoginItemList* installed = installedList.load())
        return *installed;
    static AutostartLoginItemList list;
    return list;
}

void LoginItemList::setShared(LoginItemList* list) { installedList.store(list); }
