#pragma once

#include "Platform/ProcessHandle.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct AppServices;
class FileOperations;
class RemovalDoor;
class RunningApplications;
class ToGetDB;

// What the browser cleaner's engines work with. from() gives the program's own; tests give fixture
// folders, a door of their own and stand-ins for what would show a window.
struct BrowserCleanerServices {
    // The folders searched for browsers, in order.
    QStringList applicationPaths;
    // The user's folder, "/Users/<login name>": every browser path of the cleaner lies in it.
    QString userFolder;
    QString loginName;
    // The property list naming each browser's categories (the resource "HistoryTemp.plist").
    QString historyTempPath;

    std::shared_ptr<ToGetDB> database; // the cleaner's own, shared by the copies of these services
    FileOperations* files = nullptr;
    RemovalDoor* door = nullptr; // every removal of the clean goes through it
    RunningApplications* running = nullptr;
    // Signals a browser's pinned process when the clean closes it (the program's: through the
    // handle); none sent while empty.
    ProcessSignalSender sendSignal;

    // Whether the process may write into the folder the path leads to, links followed (a missing
    // folder is not writable).
    std::function<bool(const QString& folder)> isWritable;
    // Shows the full-disk-access prompt and answers how it ended: 1 when the user went to the
    // settings (the clean stops), 0 otherwise.
    std::function<int()> askFullDiskAccess;
    // Brings the program to the front.
    std::function<void()> activateApp;
    // Lets the main loop handle events for up to ms milliseconds while the clean waits.
    std::function<void(int ms)> runMainLoop;

    // The program's own, from its services: the real folders, a database worker over the
    // program's defaults and file operations, the program's deleter, running applications and
    // signal sender.
    static BrowserCleanerServices from(const AppServices& app);
};
