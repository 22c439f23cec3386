#pragma once

#include "Platform/ItemIdentity.h"

#include <QByteArray>
#include <QString>

// An entry as a listing found it: its path as the file system spells it (bytes: a name need not be
// valid UTF-8) and its identity at that moment. Pages that remove what they listed earlier hand
// this to the guarded deleter, which removes the entry only while it is still the one listed.
struct ListedItem {
    QByteArray path;
    ItemIdentity identity; // unknown: whatever is at the path when it is removed

    ListedItem() = default;
    ListedItem(QByteArray itemPath, const ItemIdentity& itemIdentity);
    // A path given as text, with no identity.
    static ListedItem fromPath(const QString& path);

    // The path as text, for messages and the log.
    QString displayPath() const;
};
