#pragma once

#include "Platform/ItemIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class OpenFolder;

// The session's login items: what the desktop opens when the user logs in. The Linux backend is
// the desktop's autostart list (AutostartLoginItemList); tests hand in a fake.
class LoginItemList
{
public:
    // One entry as a snapshot shows it.
    struct Item {
        QString id; // the backend's own name for the entry
        QUrl url;   // the file or folder the entry opens; empty when the entry does not resolve
    };

    virtual ~LoginItemList() = default;

    // The entries in the list's order; nothing when the list cannot be read. Any thread.
    virtual std::optional<QList<Item>> snapshot() = 0;

    // Removes the entry's file, once it was checked, in its open folder, only while it is the entry
    // with that identity; answers whether it went. The program's removes it through the door.
    using EntryRemover =
        std::function<bool(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& identity)>;

    // Takes the entry out of the list, through removeEntry where the entry is a file (nothing goes
    // without one). Answers whether it went.
    virtual bool removeItem(const Item& item, const EntryRemover& removeEntry) = 0;

    // Adds an entry for url (a local file or folder) at the end of the list. Answers whether it was
    // added.
    virtual bool insertItemLast(const QUrl& url) = 0;

    // Calls observer on the main thread whenever the list may have changed, by this process or
    // another, until removeObserver with the answered token. Main thread only.
    virtual int addObserver(std::function<void()> observer) = 0;
    virtual void removeObserver(int token) = 0;
};
