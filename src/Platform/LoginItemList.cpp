/*
 * Hands out one process-wide autostart list, built on first use.
 */
#include "Platform/LoginItemList.h"

#include "Platform/AutostartLoginItemList.h"

LoginItemList& LoginItemList::shared()
{
    static AutostartLoginItemList list;
    return list;
}
