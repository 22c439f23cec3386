/*
 * Derives the folders searched for startup items by joining fixed relative parts to a few base
 * paths, and fills the engine's service record with the program's shared objects. The paths are
 * joined anew at each call from the fields as they stand, so replacing home or localLibrary moves
 * the folders below it together.
 */
#include "RightView/StarupItems/Tool/StartupItemsServices.h"

#include "Platform/FileOperations.h"
#include "Platform/LoginItemList.h"
#include "Platform/PathNames.h"
#include "Platform/PlatformFolders.h"
#include "Public/GetAuthorization.h"

using PathNames::join;

StartupItemFolders StartupItemFolders::platformFolders()
{
    StartupItemFolders folders;
    folders.home = PlatformFolders::homeDirectory();
    folders.localLibrary = PlatformFolders::localLibraryDirectory();
    // Only these two are fixed text; the home and local library folders are asked of the platform.
    folders.applications = QStringLiteral("/Applications");
    folders.systemApplications = QStringLiteral("/System/Applications");
    return folders;
}

QString StartupItemFolders::userLaunchAgents() const { return join(home, QStringLiteral("Library/LaunchAgents")); }

QString StartupItemFolders::localLaunchAgents() const { return join(localLibrary, QStringLiteral("LaunchAgents")); }

QStringList StartupItemFolders::supportFolders() const
{
    return {join(home, QStringLiteral("Library/Application Support")),
            join(localLibrary, QStringLiteral("Application Support")),
            join(home, QStringLiteral("Library/Application Services")),
            join(localLibrary, QStringLiteral("Application Services"))};
}

QString StartupItemFolders::launchDaemons() const { return join(localLibrary, QStringLiteral("LaunchDaemons")); }

QString StartupItemFolders::privilegedHelperTools() const
{
    return join(localLibrary, QStringLiteral("PrivilegedHelperTools"));
}

QString StartupItemFolders::userApplications() const { return join(home, QStringLiteral("Applications")); }

QStringList StartupItemFolders::applicationFolders() const
{
    return {applications, systemApplications, userApplications()};
}

StartupItemsServices StartupItemsServices::platformServices()
{
    StartupItemsServices services;
    services.folders = StartupItemFolders::platformFolders();
    // The record borrows shared objects and owns none of them, so its copies work with the same
    // login-item list, deleter and file operations.
    services.loginItems = &LoginItemList::shared();
    services.deleter = GetAuthorization::sharedAuthorization();
    services.files = &FileOperations::shared();
    return services;
}
