/*
 * Records which entry sits at a path at one moment, without following a final link.
 */
#include "RightView/Brower/Tool/BrowserListedItem.h"

#include "Platform/FileOperations.h"

BrowserListedItem BrowserListedItem::look(FileOperations& files, const QString& path)
{
    BrowserListedItem item;
    item.path = path;
    ItemStatus status;
    // An empty path or a failed status leaves the identity fields at 0, which isKnown() reports as
    // unknown.
    if (!path.isEmpty() && files.itemStatus(path, &status, nullptr)) {
        const ItemIdentity identity = status.identity();
        item.device = identity.device;
        item.inode = identity.inode;
        item.mountId = identity.mountId;
        item.type = identity.type;
    }
    return item;
}
