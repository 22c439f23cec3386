#pragma once

#include <QString>
#include <QStringList>

// Where startup items are looked for, laid out as on a Mac. platformFolders() gives the real ones;
// tests point them at folders of their own.
struct StartupItemFolders {
    QString home;               // the user's home folder
    QString localLibrary;       // "/Library"
    QString applications;       // "/Applications"
    QString systemApplications; // "/System/Applications"

    static StartupItemFolders platformFolders();

    QString userLaunchAgents() const;          // <home>/Library/LaunchAgents
    QString localLaunchAgents() const;         // <local>/LaunchAgents
    QString userApplicationSupport() const;    // <home>/Library/Application Support
    QString localApplicationSupport() const;   // <local>/Application Support
    QString userApplicationServices() const;   // <home>/Library/Application Services
    QString localApplicationServices() const;  // <local>/Application Services
    QString launchDaemons() const;             // <local>/LaunchDaemons
    QString privilegedHelperTools() const;     // <local>/PrivilegedHelperTools
    QString applicationsFolder() const { return applications; }
    QString userApplications() const;          // <home>/Applications
    // Where an agent's program is looked for by name: applications, systemApplications,
    // userApplications.
    QStringList applicationFolders() const;
};
