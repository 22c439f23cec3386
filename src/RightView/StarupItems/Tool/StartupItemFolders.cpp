/*
 * Builds the folder paths that the startup-item scans read, by joining fixed names to a home
 * folder and a local library folder. The results are worked out from the fields at each call, so
 * pointing home or localLibrary elsewhere moves the folders under them. The path methods do not
 * check that a folder exists.
 */
#include "RightView/StarupItems/Tool/StartupItemFolders.h"

#include "Platform/PathNames.h"
#include "Platform/PlatformFolders.h"

using PathNames::join;

StartupItemFolders StartupItemFolders::platformFolders()
{
    // The two application folders are fixed paths of their own, so a change of localLibrary does
    // not move them.
    StartupItemFolders folders;
    folders.home = PlatformFolders::homeDirectory();
    folders.localLibrary = PlatformFolders::localLibraryDirectory();
    folders.applications = QStringLiteral("/Applications");
    folders.systemApplications = QStringLiteral("/System/Applications");
    return folders;
}

QString StartupItemFolders::userLaunchAgents() const { return join(home, QStringLiteral("Library/LaunchAgents")); }

QString StartupItemFolders::localLaunchAgents() const { return join(localLibrary, QStringLiteral("LaunchAgents")); }

QString StartupItemFolders::userApplicationSupport() const
{
    return join(home, QStringLiteral("Library/Application Support"));
}

QString StartupItemFolders::localApplicationSupport() const
{
    return join(localLibrary, QStringLiteral("Application Support"));
}

QString StartupItemFolders::userApplicationServices() const
{
    return join(home, QStringLiteral("Library/Application Services"));
}

QString StartupItemFolders::localApplicationServices() const
{
    return join(localLibrary, QStringLiteral("Application Services"));
}

QString StartupItemFolders::launchDaemons() const { return join(localLibrary, QStringLiteral("LaunchDaemons")); }

QString StartupItemFolders::privilegedHelperTools() const
{
    return join(localLibrary, QStringLiteral("PrivilegedHelperTools"));
}

QString StartupItemFolders::userApplications() const { return join(home, QStringLiteral("Applications")); }

QStringList StartupItemFolders::applicationFolders() const
{
    // The order matters: findAppBundleFromPath searches these folders in turn and stops at the
    // first application that matches.
    return {applications, systemApplications, userApplications()};
}
