#pragma once

#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"
#include "Platform/UserDefaults.h"
#include "Door/GetAuthorization.h"
#include "support/FakeAdministratorScript.h"
#include "support/FakeAlertPresenter.h"
#include "support/FakeAuthorizationService.h"
#include "support/FakeBookmarkService.h"
#include "support/FakeMountedVolumes.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

// The real file system, except that chosen entries report the file number a test needs, and that
// a test can change the disk at the moments between a check and the act that follows it.
class FileNumberOverride : public LinuxFileOperations
{
public:
    QHash<QString, quint64> inodes;
    // Run once each, at the moment named, then forgotten.
    std::function<void()> afterWidening;  // after an entry's permissions were widened
    std::function<void()> beforeRemoval;  // before an entry is removed (a folder of it swapped, say)

    bool itemStatus(const QString& path, ItemStatus* status, Error* error) override
    {
        if (!LinuxFileOperations::itemStatus(path, status, error))
            return false;
        if (status && inodes.contains(path))
            status->inode = inodes.value(path);
        return true;
    }
    bool entryStatus(const OpenFolder& folder, const QByteArray& name, ItemStatus* status, Error* error) override
    {
        if (!LinuxFileOperations::entryStatus(folder, name, status, error))
            return false;
        const QString path = QFile::decodeName(folder.path() + '/' + name);
        if (status && inodes.contains(path))
            status->inode = inodes.value(path);
        return true;
    }
    bool widenEntryPermissions(const OpenFolder& folder, const QByteArray& name, SavedAttributes* saved) override
    {
        const bool widened = LinuxFileOperations::widenEntryPermissions(folder, name, saved);
        runOnce(afterWidening);
        return widened;
    }
    // The folders emptied through these operations, by path.
    QStringList emptiedFolders;

protected:
    bool removeEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                     const ProtectedFolders& protectedFolders, Error* error) override
    {
        runOnce(beforeRemoval);
        return LinuxFileOperations::removeEntry(folder, name, expected, protectedFolders, error);
    }
    bool removeEmptyEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                          Error* error) override
    {
        const bool removed = LinuxFileOperations::removeEmptyEntry(folder, name, expected, error);
        if (removed)
            emptiedFolders.append(QFile::decodeName(folder.path() + '/' + name));
        return removed;
    }

private:
    static void runOnce(std::function<void()>& hook)
    {
        if (!hook)
            return;
        const std::function<void()> run = std::move(hook);
        hook = nullptr;
        run();
    }
};

// The deleter's inner steps that no product code reaches, for the tests that pin them: the two
// modes on a path under their own names, the administrator removal of a trash item, the rules'
// verdict on a path and their lists, the rights, the cleanup session and the bookmarks. Each is the
// deleter's own member, called as it is: deleterInside(deleter).deleteItemAtPath(path).
class DeleterInside
{
public:
    explicit DeleterInside(GetAuthorization& deleter) : m_deleter(deleter) {}

    bool deleteItemAtPath(const QString& path, Error* error = nullptr) { return m_deleter.deleteItemAtPath(path, error); }
    bool synFastRemovePath(const QString& path) { return m_deleter.synFastRemovePath(path); }
    bool deleteTrashItemAsAdministrator(const QString& path, Error* error = nullptr)
    {
        return m_deleter.deleteTrashItemAsAdministrator(path, error);
    }
    bool isPathSafeToDelete(const QString& path) { return m_deleter.isPathSafeToDelete(path); }
    const QStringList& systemBlacklistPaths() const { return m_deleter.systemBlacklistPaths(); }
    const QStringList& userWhitelistPaths() const { return m_deleter.userWhitelistPaths(); }

    bool isValidAuth() const { return m_deleter.isValidAuth(); }
    bool isAuthorized() { return m_deleter.isAuthorized(); }
    bool revokeAuthorization() { return m_deleter.revokeAuthorization(); }

    void beginCleanupAuthorizationSession() { m_deleter.beginCleanupAuthorizationSession(); }
    void endCleanupAuthorizationSession() { m_deleter.endCleanupAuthorizationSession(); }
    bool cleanupAuthorizationSessionActive() const { return m_deleter.cleanupAuthorizationSessionActive(); }

    bool saveSecurityBookmarkForPath(const QString& path, Error* error = nullptr)
    {
        return m_deleter.saveSecurityBookmarkForPath(path, error);
    }
    bool hasSecurityScopeForPath(const QString& path) { return m_deleter.hasSecurityScopeForPath(path); }
    void cleanupAllSecurityBookmarks() { m_deleter.cleanupAllSecurityBookmarks(); }
    QSet<QString> authorizedPaths() const { return m_deleter.authorizedPaths(); }
    QHash<QString, QByteArray> securityBookmarks() const { return m_deleter.securityBookmarks(); }
    QHash<QString, QString> activeSecurityScopes() const { return m_deleter.activeSecurityScopes(); }

private:
    GetAuthorization& m_deleter;
};

inline DeleterInside deleterInside(GetAuthorization& deleter) { return DeleterInside(deleter); }
inline DeleterInside deleterInside(GetAuthorization* deleter) { return DeleterInside(*deleter); }
inline DeleterInside deleterInside(const std::unique_ptr<GetAuthorization>& deleter) { return DeleterInside(*deleter); }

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
    InstalledAlertPresenter alerts; // the test's FakeAlertPresenter answers
    std::atomic<bool> canRaisePrivileges{false};

    std::unique_ptr<GetAuthorization> makeDeleter()
    {
        GetAuthorizationServices services;
        services.files = &files;
        services.authorization = &authorization;
        services.bookmarks = &bookmarks;
        services.mounts = &volumes;
        services.alerts = &alerts;
        services.defaults = &defaults;
        services.makeAdministratorScript = scripts.factory();
        services.canRaisePrivileges = [this] { return canRaisePrivileges.load(); };
        return std::make_unique<GetAuthorization>(services);
    }
};

// A guarded deleter over the real file system, with fakes for everything that would prompt and user
// defaults of its own (in a folder of its own), for an engine that removes only in the door's modes
// without path rules (the shredder's).
struct PlainDoor {
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("door-defaults.plist"))};
    FakeAuthorizationService authorization;
    FakeBookmarkService bookmarks;
    FakeAdministratorScripts scripts;
    InstalledAlertPresenter alerts;
    std::unique_ptr<GetAuthorization> door;

    PlainDoor()
    {
        GetAuthorizationServices services;
        services.files = &systemFiles();
        services.authorization = &authorization;
        services.bookmarks = &bookmarks;
        services.mounts = &systemMounts();
        services.alerts = &alerts;
        services.defaults = &defaults;
        services.makeAdministratorScript = scripts.factory();
        services.canRaisePrivileges = [] { return false; };
        door = std::make_unique<GetAuthorization>(services);
    }
    PlainDoor(const PlainDoor&) = delete;
    PlainDoor& operator=(const PlainDoor&) = delete;
};
