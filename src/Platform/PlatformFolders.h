#pragma once

#include <QString>
#include <sys/types.h>

// The platform's folders, laid out as on a Mac: the user's Library lives in the home folder and the
// local domain's Library is "/Library" literally, so a Mac-shaped root (or a fixture home) is used
// unchanged.
namespace PlatformFolders {

// The home folder: the real path of $HOME, or the password database's entry when $HOME is unset or
// the program runs in a sandbox container ("APP_SANDBOX_CONTAINER_ID" set).
QString homeDirectory();

// The folder holding the users' folders, as a Mac lays them out: "/Users". The browser cleaner
// names its users' folders from it and the login name.
QString usersRoot();

QString userLibraryDirectory();        // <home>/Library
QString localLibraryDirectory();       // /Library
QString applicationSupportDirectory(); // <home>/Library/Application Support
QString cachesDirectory();             // <home>/Library/Caches
QString preferencesDirectory();        // <home>/Library/Preferences

// The per-user temporary folder the platform hands to programs: $TMPDIR, else "/tmp". It is not
// private to this process: what the program keeps there goes in a folder of its own (mode 0700),
// removed when done. Tests may set another folder.
QString perUserTemporaryDirectory();
void setPerUserTemporaryDirectory(const QString& path); // "" restores the default

// The application's resources: "Resources" beside the executable, unless overridden.
QString resourcesDirectory();
void setResourcesDirectory(const QString& path); // tests and tools; "" restores the default
QString resourcePath(const QString& name);       // resourcesDirectory() + "/" + name

uid_t realUserId();

// The login name of the real user id from the password database ("" when it has no entry).
QString loginName();

} // namespace PlatformFolders
