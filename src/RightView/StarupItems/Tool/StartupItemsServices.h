#pragma once

#include <QString>
#include <QStringList>

class FileOperations;
class GetAuthorization;
class LoginItemList;

// Where startup items are looked for, laid out as on a Mac. platformFolders() gives the real ones;
// tests point them at folders of their own.
struct StartupItemFolders {
    QString home;               // the user's home folder
    QString localLibrary;       // "/Library"
    QString applications;       // "/Applications"
    QString systemApplications; // "/System/Applications"

    static StartupItemFolders platformFolders();

    QString userLaunchAgents() const;  // <home>/Library/LaunchAgents
    QString localLaunchAgents() const; // <local>/LaunchAgents
    // Whose subfolders may hold agent folders of their own, in the order they are looked at:
    // Application Support of the user, then of the local domain; then Application Services, the
    // same way.
    QStringList supportFolders() const;
    QString launchDaemons() const;          // <local>/LaunchDaemons
    QString privilegedHelperTools() const;  // <local>/PrivilegedHelperTools
    QString userApplications() const;       // <home>/Applications
    // Where an agent's program is looked for by name: applications, systemApplications,
    // userApplications.
    QStringList applicationFolders() const;
};

// What the startup-items engine works with. platformServices() gives the real ones.
struct StartupItemsServices {
    StartupItemFolders folders;
    LoginItemList* loginItems = nullptr; // the session's login items
    GetAuthorization* deleter = nullptr; // the one door through which listed files go
    FileOperations* files = nullptr;     // looks at a listed file again before its removal

    static StartupItemsServices platformServices();
};
