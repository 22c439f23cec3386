#include "RightView/Brower/Tool/BrowserListedItem.h"

#include "Platform/FileOperations.h"

#include <sys/stat.h>

BrowserListedItem BrowserListedItem::look(FileOperations& files, const QString& path)
{
    BrowserListedItem item;
    item.path = path;
    ItemStatus status;
    if (!path.isEmpty() && files.itemStatus(path, &status, nullptr)) {
        item.device = status.device;
        item.inode = status.inode;
        item.type = status.mode & S_IFMT;
    }
    return item;
}

bool BrowserListedItem::isSameEntry(const BrowserListedItem& now) const
{
    return device == now.device && inode == now.inode && type == now.type;
}
