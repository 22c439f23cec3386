#pragma once

#include "Platform/ItemIdentity.h"
#include "Platform/ListedItem.h"

#include <QByteArray>
#include <vector>

// Entries of one listed folder handed to the guarded deleter together: the folder is judged, checked
// and opened once, and each entry is removed relative to it.
struct ListedFolder {
    struct Entry {
        QByteArray name;          // the entry's name in the folder, as bytes
        ItemIdentity identity;    // as listed; unknown: whatever is there when it is removed
        bool onlyIfEmpty = false; // a folder the clean emptied: removed only while empty (rmdir)
    };

    ListedItem folder;
    std::vector<Entry> entries;
};
