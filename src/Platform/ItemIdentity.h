#pragma once

#include <QtGlobal>
#include <sys/types.h>

// Which entry a path named when it was looked at: its device, file number, mount and kind. A
// removal acts on an entry only while it is still the same one; an unknown identity (inode 0)
// matches whatever is there.
struct ItemIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 mountId = 0; // the kernel's id of the mount the entry is on; 0 when it does not tell
    mode_t type = 0;     // the file-type bits of the mode (S_IFMT)

    bool isKnown() const { return inode != 0; }
    // The same device, file number and kind, and the same mount when both mounts are known (a bind
    // mount shows the same device and file numbers on another mount).
    bool isSameEntry(const ItemIdentity& now) const;
};
