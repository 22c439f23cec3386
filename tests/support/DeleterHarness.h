#pragma once

#include "Platform/FileOperations.h"
#include "Platform/UserDefaults.h"
#include "Public/GetAuthorization.h"
#include "support/FakeAdministratorScript.h"
#include "support/FakeAuthorizationService.h"
#include "support/FakeBookmarkService.h"
#include "support/FakeMountedVolumes.h"
#include "support/TempHome.h"

#include <QHash>
#include <atomic>
#include <memory>

// The real file system, except that chosen entries report the file number a test needs.
class FileNumberOverride : public LinuxFileOperations
{
public:
    QHash<QString, quint64> inodes;
    bool itemStatus(const QString& path, ItemStatus* status, Error* error) override
    {
        if (!LinuxFileOperations::itemStatus(path, status, error))
            return false;
        if (status && inodes.contains(path))
            status->inode = inodes.value(path);
        return true;
    }
};

// A guarded deleter over a fixture home folder (with its own user defaults), the real file system,
// a canned volume list ("/" and "/Volumes/Disk") and fakes for everything that would prompt.
struct DeleterHarness {
    TempHome home;
    UserDefaults defaults{home.file("Library/Preferences/test-defaults.plist")};
    FakeMountedVolumes volumes{{FakeMountedVolumes::volume("/"), FakeMountedVolumes::volume("/Volumes/Disk")}};
    FileNumberOverride files;
    FakeAuthorizationService authorization;
    FakeBookmarkService bookmarks;
    FakeAdministratorScripts scripts;
    std::atomic<bool> canRaisePrivileges{false};

    DeleterHarness() { UserDefaults::setStandardUserDefaults(&defaults); }
    ~DeleterHarness() { UserDefaults::setStandardUserDefaults(nullptr); }

    std::unique_ptr<GetAuthorization> makeDeleter()
    {
        GetAuthorizationServices services;
        services.files = &files;
        services.authorization = &authorization;
        services.bookmarks = &bookmarks;
        services.makeAdministratorScript = scripts.factory();
        services.canRaisePrivileges = [this] { return canRaisePrivileges.load(); };
        return std::make_unique<GetAuthorization>(services);
    }
};
