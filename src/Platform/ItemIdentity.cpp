/*
 * Compares two recorded identities, letting a mount id of 0 match any mount.
 */
#include "Platform/ItemIdentity.h"

bool ItemIdentity::isSameEntry(const ItemIdentity& now) const
{
    if (device != now.device || inode != now.inode || type != now.type)
        return false;
    return mountId == 0 || now.mountId == 0 || mountId == now.mountId;
}
