#pragma once

#include "RightView/StarupItems/Tool/JtLoginStartItem.h"

struct AppServices;
class RemovalDoor;
class LoginItemList;
class StartupItemSources;

// Removes startup items, by where each record came from: a login item loses its entries in the
// session's login-item list and nothing else; an agent's or daemon's property list and a helper
// tool go to the guarded deleter, and leave their source list once removed. No launch job is
// stopped and no command is run. Main thread.
class StartupItemRemover
{
public:
    struct Result {
        JtLoginStartItemList removed; // in the order given
        JtLoginStartItemList failed;
    };

    // What removals go through. from() gives the program's own; the caller sets sources
    // to the engine whose lists the records came from.
    struct Services {
        LoginItemList* loginItems = nullptr;  // the session's login items
        RemovalDoor* door = nullptr;  // the one door through which listed files go
        StartupItemSources* sources = nullptr; // where a removed agent, daemon or tool is forgotten

        static Services from(const AppServices& app);
    };

    explicit StartupItemRemover(Services services);

    // Removes one record. A login item: every entry of the list that opens the record's path is
    // removed; true when at least one removal succeeded (false when none matched or the list
    // cannot be read). A listed file: true when the guarded deleter removed it or it was already
    // gone, false when the entry there is no longer the one listed (another entry, another mount,
    // or a folder on its path is now a link) or the deleter refused or failed.
    bool removeLoginItem(const JtLoginStartItemPtr& record);

    // Removes each record in order.
    Result removeItems(const JtLoginStartItemList& records);

private:
    bool removeListEntries(const JtLoginStartItem& record);
    // The one place where a listed file is handed to the guarded deleter, with the identity the
    // scan recorded: the deleter checks it as it removes.
    bool removeListedFile(const JtLoginStartItem& record);

    Services m_services;
};
