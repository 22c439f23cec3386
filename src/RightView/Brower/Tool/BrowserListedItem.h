#pragma once

#include "Platform/ItemIdentity.h"

#include <QString>
#include <QtGlobal>
#include <sys/types.h>

class FileOperations;

// An entry the browser scan saw at a path: the path, and which entry it was (device, file number,
// mount and kind, as lstat and the mount id tell them). The clean removes a listed entry only while
// it is still that entry, on the same mount; an entry that was not there at the scan has an unknown
// identity.
struct BrowserListedItem {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 mountId = 0; // 0 when the kernel does not tell
    mode_t type = 0;     // the file-type bits of the mode (S_IFMT)

    // The entry at path now, never following a final link; unknown when nothing is there.
    static BrowserListedItem look(FileOperations& files, const QString& path);

    bool isKnown() const { return inode != 0; }
    // What the clean compares: device, file number, kind, and the mount when both are known.
    ItemIdentity identity() const { return ItemIdentity{device, inode, mountId, type}; }
};
