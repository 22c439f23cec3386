#pragma once

#include "Platform/ListedItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <sys/types.h>

class JtLoginStartItem;
// Records are shared between the source lists, the shown list and the chosen set; lists hold them
// by identity.
using JtLoginStartItemPtr = std::shared_ptr<JtLoginStartItem>;
using JtLoginStartItemList = QList<JtLoginStartItemPtr>;

// The startup-items page's record of one thing that starts without the user: a login item, a
// launch agent, a launch daemon or a privileged helper tool. StartupItemSources makes them.
//
// The record carries no image: the page asks the desktop for the icon of iconPath when it draws
// the row, on the main thread, which is the only thread that may make images.
//
// Records are made on the scan and refresh workers; once listed, only the main thread changes
// them, and workers read only path, which never changes after the record was made.
class JtLoginStartItem
{
public:
    // Where the record came from, set when it is made. Removal goes by this, never by the shape
    // of the path: a login item only ever loses its list entry.
    enum class Source { LoginItem, LaunchAgent, LaunchDaemon, PrivilegedHelperTool };

    // Empty texts, the current time as date, canDelete true and the other flags false.
    explicit JtLoginStartItem(Source source);

    const Source source;

    bool isSystemApp = false; // launch daemons and privileged helper tools
    bool bIsSelected = false; // chosen for removal
    bool canDelete = true;    // removal is offered; false after a failed removal

    QString iconPath; // whose icon the row shows: the application, the program or path itself
    QString name;
    QString subName; // the kind text
    QString path;    // the property list, the tool, or the login item's file or folder
    QString bundleID; // agents and daemons: the property list's name without ".plist"; else ""
    QString bundleVersion;
    QString fileSize;
    QDateTime date;
    QString isSystemAppStr;
    quint64 fileSizeNum = 0;

    // Agents, daemons and helper tools: the entry the scan listed, as it was then (its path as the
    // file system spells it and its identity, mount included). The guarded deleter removes it only
    // while the same entry is there.
    ListedItem listing;
};
