#pragma once

#include "RightView/StarupItems/Tool/JtLoginStartItem.h"
#include "RightView/StarupItems/Tool/StartupItemFolders.h"

#include <QString>
#include <vector>

// One place startup items come from. The table lists them in the order the shown list takes them:
// the session's login items, then the agent folders, then the daemons and the helper tools.
struct StartupSource {
    enum class Read {
        SessionLoginItems,     // the session's login-item list, at every refresh
        PropertyLists,         // one record per ".plist" of the folder
        SupportFolder,         // the agent folders inside each subfolder of the folder
        ApplicationLoginItems, // the login-item folders of the folder's applications
        HelperTools,           // one record per file of the folder not beginning with "."
    };
    using Folder = QString (StartupItemFolders::*)() const;

    JtLoginStartItem::Source source;
    Read read;
    Folder folder; // none for the session's login items
    int kind;      // the kind number of the records' kind text; -1 where the source sets it

    static const std::vector<StartupSource>& table();
};
