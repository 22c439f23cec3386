#pragma once

#include "Platform/AuthorizationService.h"
#include "Platform/Dispatch.h"
#include "Platform/Error.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class AdministratorScript;
class BookmarkService;
class FileOperations;

// The platform services the deleter works through. sharedAuthorization() uses the real ones; tests
// build an instance of their own with fakes.
struct GetAuthorizationServices {
    FileOperations* files = nullptr;
    AuthorizationService* authorization = nullptr;
    BookmarkService* bookmarks = nullptr;
    // Makes the administrator script (once per cleanup session, or per removal outside one).
    std::function<std::unique_ptr<AdministratorScript>()> makeAdministratorScript;
    // Whether running as administrator could do more than the process's own rights.
    std::function<bool()> canRaisePrivileges;

    static GetAuthorizationServices platformServices();
};

// The guarded deleter: the one object through which the pages delete files and folders. Every
// deletion first passes the path-safety rules; a removal the user's own rights cannot do falls
// back to the administrator removal. Nothing is ever moved to the trash.
class GetAuthorization
{
public:
    static const QString errorDomain;              // "GetAuthorizationError"
    static const QString authorizationErrorDomain; // "OvAuthorizationError"
    static const QString appleScriptErrorKey;      // "AppleScriptError"
    static const QString bookmarkKeyPrefix;        // "Bookmark_"

    static GetAuthorization* sharedAuthorization();

    explicit GetAuthorization(GetAuthorizationServices services);
    ~GetAuthorization();
    GetAuthorization(const GetAuthorization&) = delete;
    GetAuthorization& operator=(const GetAuthorization&) = delete;

    // Properties (read on any thread unless noted).
    bool cleanupAuthorizationSessionActive() const; // main thread
    bool cleanupAuthorizationCancelled() const;     // main thread
    bool isValidAuth() const { return m_isValidAuth.load(); }
    AdministratorScript* cleanupAdministratorScript() const; // main thread
    AuthorizationRef authorizationRef() const;
    SerialQueue& serialQueue() { return m_serialQueue; }
    QSet<QString> authorizedPaths() const;
    QHash<QString, QByteArray> securityBookmarks() const;
    QHash<QString, QString> activeSecurityScopes() const;
    const QStringList& systemBlacklistPaths() const { return m_systemBlacklistPaths; }
    const QStringList& userWhitelistPaths() const { return m_userWhitelistPaths; }
    QByteArray authForm() const;

    // Path-safety rules.
    bool isPathSafeToDelete(const QString& path);
    bool requestUserConfirmationForPath(const QString& path);
    // The path as the alert shows it: control and text-reordering characters as "\uXXXX".
    static QString displayPathForAlert(const QString& path);
    void setupWhitelistPaths();

    // Deletion.
    bool deleteItemAtPath(const QString& path, Error* error = nullptr);
    // The same; *seenGone tells whether a YES rests on this process's own look at the disk (it
    // removed the entry, or found nothing there) rather than on the administrator removal's report.
    bool deleteItemAtPath(const QString& path, Error* error, bool* seenGone);
    bool deleteTrashItemAsAdministrator(const QString& path, Error* error = nullptr);
    bool synFastRemovePath(const QString& path);
    bool deleteFileWithSecureMethod(const QString& path, Error* error = nullptr);
    bool deleteItemsAtPaths(const QStringList& paths, const std::function<void(qint64, qint64)>& progress,
                            Error* error = nullptr);
    bool deleteWithPOSIXAPI(const QString& path);
    bool deleteWithAlternativeMethod(const QString& path, Error* error = nullptr);
    QVariantMap fileAttributesAtPath(const QString& path, Error* error = nullptr);

    // Administrator right. The rights request holds serialQueue while it hops to the main thread
    // for the prompt, so the main thread must not itself wait on serialQueue meanwhile (the pages
    // ask for rights only from their workers).
    bool requestAuthorizationWithPrompt(const QString& prompt, Error* error = nullptr);
    bool revokeAuthorization();
    bool isAuthorized();
    bool allocAuthorization();
    AuthorizationRef getAuthorizationRet(); // 0 when none

    // Cleanup session: one administrator script, and one cancel ends every later administrator
    // removal of the session. Callable from any thread; they run on the main thread.
    void beginCleanupAuthorizationSession();
    void endCleanupAuthorizationSession();

    // Bookmarks kept in the user defaults under "Bookmark_" + the path with "/" written as "_".
    bool saveSecurityBookmarkForPath(const QString& path, Error* error = nullptr);
    bool resolveSecurityBookmark(const QString& path, const QByteArray& data);
    void restoreSecurityBookmarks();
    bool hasSecurityScopeForPath(const QString& path);
    void releaseSecurityScopeForPath(const QString& path);
    bool deleteItemWithSecurityScope(const QString& path, Error* error = nullptr);
    void cleanupAllSecurityBookmarks();
    void clearPersistedAuthorizations();
    void cleanupAllAuthorizations();
    void resetAllAuthorizations();

    QString description() const;

private:
    // What the rules and the removal need to know of one path, worked out once per call.
    struct PathFacts;

    void buildSystemBlacklistPaths();
    PathFacts examinePath(const QString& path);
    bool isPathSafeToDelete(const QString& path, PathFacts& facts);
    // A missing or empty path (1001 with emptyMessage) or one the rules refuse (1002) fails.
    bool checkDeletablePath(const QString& path, const QString& emptyMessage, Error* error, PathFacts* facts);
    bool passesFileNumberTest(const PathFacts& facts);
    bool privilegedRemovalCanHelp(const QString& entry, const Error& failure);
    bool runAdministratorRemoval(const QString& callerPath, const QString& folder, const QString& entry,
                                 Error* error);
    bool resolveSecurityBookmark(const QString& path, const QByteArray& data, bool renewWhenStale);

    GetAuthorizationServices m_services;

    // Main thread only.
    bool m_cleanupAuthorizationSessionActive = false;
    bool m_cleanupAuthorizationCancelled = false;
    std::unique_ptr<AdministratorScript> m_cleanupAdministratorScript;

    // Changed only on the serial queue; isValidAuth only ever goes from NO to YES during a run.
    std::atomic<bool> m_isValidAuth{false};
    std::atomic<AuthorizationRef> m_authorizationRef{0};
    mutable SerialQueue m_serialQueue;
    QByteArray m_authForm;

    // Guarded by m_bookmarkLock.
    mutable std::recursive_mutex m_bookmarkLock;
    QSet<QString> m_authorizedPaths;
    QHash<QString, QByteArray> m_securityBookmarks;
    QHash<QString, QString> m_activeSecurityScopes;

    // Fixed after creation.
    QStringList m_systemBlacklistPaths;
    QStringList m_userWhitelistPaths;
    qsizetype m_whitelistFolderCount = 0; // the leading entries that are folders, not single files
};
