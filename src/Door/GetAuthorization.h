#pragma once

#include "Platform/AuthorizationService.h"
#include "Platform/Dispatch.h"
#include "Platform/Error.h"
#include "Platform/FileOperations.h"
#include "Platform/ListedFolder.h"
#include "Platform/ListedItem.h"
#include "Platform/OpenFolder.h"
#include "Door/RemovalDoor.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AdministratorScript;
class AlertPresenter;
class BookmarkService;
class MountedVolumes;
class UserDefaults;

// The platform services the deleter works through. ProgramServices builds the program's deleter
// over forFiles(); tests build an instance of their own with fakes.
struct GetAuthorizationServices {
    FileOperations* files = nullptr;
    AuthorizationService* authorization = nullptr;
    BookmarkService* bookmarks = nullptr;
    MountedVolumes* mounts = nullptr;  // the mounted volumes, whose trash folders the rules know
    AlertPresenter* alerts = nullptr;  // shows the confirmation alert; none: every alert declines
    UserDefaults* defaults = nullptr;  // where the bookmarks are kept; none: nothing is kept
    // Makes the administrator script (once per cleanup session, or per removal outside one).
    std::function<std::unique_ptr<AdministratorScript>()> makeAdministratorScript;
    // Whether running as administrator could do more than the process's own rights.
    std::function<bool()> canRaisePrivileges;

    // The platform's administrator script, over the services given (the authorization and
    // bookmark backends among them).
    static GetAuthorizationServices forFiles(FileOperations& files, MountedVolumes& mounts, AlertPresenter* alerts,
                                             UserDefaults& defaults, AuthorizationService& authorization,
                                             BookmarkService& bookmarks);
};

// The guarded deleter: the one object through which the pages delete files and folders. Every
// deletion first passes the path-safety rules; a removal the user's own rights cannot do falls
// back to the administrator removal. Nothing is ever moved to the trash.
//
// Every removal reaches its entry from the standard form of its path (PhysicalPath: the system's
// top-level links such as /var -> /private/var resolved once) without following any link in its
// folders, and acts on the entry in the folder it opened that way: a folder replaced by a link is
// never followed, and a path is never removed in its resolved form. A listed entry goes only while
// it is still the entry that was listed.
//
// The engines see only its face (RemovalDoor: the modes, the listed batch, the cleanup session);
// the program's edge (ProgramServices) makes it and asks it for the administrator right, and nothing
// else is public.
class GetAuthorization : public RemovalDoor
{
public:
    explicit GetAuthorization(GetAuthorizationServices services);
    ~GetAuthorization() override;
    GetAuthorization(const GetAuthorization&) = delete;
    GetAuthorization& operator=(const GetAuthorization&) = delete;

    // The door's face (RemovalDoor); errorDomain, failureReasonKey, isRefusalByRules and
    // refusalReason are the face's too.
    RemovalOutcome remove(const ListedItem& item, RemovalMode mode, Error* error = nullptr) override;
    RemovalCheck check(const ListedItem& item, RemovalMode mode) override;
    RemovalOutcome removeEntryIn(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                                 RemovalMode mode, Error* error = nullptr) override;
    void removeListedEntries(const ListedFolder& batch, const EntryReport& report) override;
    quint64 removalCount() const override { return m_removalCount.load(); }
    ProtectedFolders protectedFolders() const override;

    // Administrator right, asked for ahead of a removal (AppServices::requestAdministratorRight). The
    // rights request holds m_serialQueue while it hops to the main thread for the prompt, so the main
    // thread must not itself wait on that queue meanwhile (the pages ask for rights only from their
    // workers).
    bool requestAuthorizationWithPrompt(const QString& prompt, Error* error = nullptr);

protected:
    // The face's cleanup session.
    void beginCleanupSession() override { beginCleanupAuthorizationSession(); }
    void endCleanupSession() override { endCleanupAuthorizationSession(); }

private:
    // What follows serves the deleter itself; the tests that pin its inner steps look in through
    // DeleterInside (tests/support/DeleterHarness.h). No product code reaches it.
    friend class DeleterInside;

    static const QString authorizationErrorDomain; // "OvAuthorizationError"
    static const QString appleScriptErrorKey;      // "AppleScriptError"

    // State (read on any thread unless noted).
    bool cleanupAuthorizationSessionActive() const; // main thread
    bool isValidAuth() const { return m_isValidAuth.load(); }
    QSet<QString> authorizedPaths() const;
    QHash<QString, QByteArray> securityBookmarks() const;
    QHash<QString, QString> activeSecurityScopes() const;
    const QStringList& systemBlacklistPaths() const { return m_systemBlacklistPaths; }
    const QStringList& userWhitelistPaths() const { return m_userWhitelistPaths; }

    // Path-safety rules on a path.
    bool isPathSafeToDelete(const QString& path);
    bool requestUserConfirmationForPath(const QString& path);
    // The path as the alert shows it: control and text-reordering characters as "\uXXXX".
    static QString displayPathForAlert(const QString& path);
    void setupWhitelistPaths();

    // Two modes on a path under their own names, which only tests call: Ordinary (YES when the item
    // is gone, also when it did not exist, and when the administrator removal reported it gone) and
    // Quick (YES only when removed now).
    bool deleteItemAtPath(const QString& path, Error* error = nullptr);
    bool synFastRemovePath(const QString& path);
    // The administrator removal of a whole item lying directly in a real trash folder.
    bool deleteTrashItemAsAdministrator(const QString& path, Error* error = nullptr);

    bool revokeAuthorization();
    bool isAuthorized();

    // Cleanup session: one administrator script, and one cancel ends every later administrator
    // removal of the session. Callable from any thread; they run on the main thread.
    void beginCleanupAuthorizationSession();
    void endCleanupAuthorizationSession();

    // Bookmarks kept in the user defaults under "Bookmark_" + the path with "/" written as "_".
    bool saveSecurityBookmarkForPath(const QString& path, Error* error = nullptr);
    void restoreSecurityBookmarks();
    bool hasSecurityScopeForPath(const QString& path);
    void cleanupAllSecurityBookmarks();
    void clearPersistedAuthorizations();
    void cleanupAllAuthorizations();

    // What the rules and the removal need to know of one path, worked out once per call.
    struct PathFacts {
        QString standardized; // S
        QString resolved;     // R
        QByteArray physical;  // the standard form the removal walks (PhysicalPath)
        QByteArray name;      // its last component
        QString nameText;     // the same as text, when already decoded
        OpenFolder ownFolder; // the folder opened for this path alone
        const OpenFolder* folder = nullptr; // the folder holding the entry; nullptr when it could not be opened
        Error folderError;                  // why it could not
        bool statusRead = false;            // status holds the entry in folder
        ItemStatus status;
        Error statusError;
    };
    // What the rules look up once per call, or once per folder of a batch.
    struct RuleContext {
        std::optional<QString> home;
        std::optional<QStringList> trashRoots;
        // In a batch: whether the folder's S or R lies in a protected bundle, so that only each
        // entry's own name is left to test.
        std::optional<bool> folderInBundle;
        std::optional<ProtectedFolders> protectedFolders; // looked up once per call or batch
    };
    // The rules' answer on one path: safe (once its file number passes), ask the user, or refused
    // by the rule named.
    enum class Verdict {
        Safe,
        Ask,
        RefusedApplication, // inside an application folder
        RefusedBundle,      // inside a protected bundle
        RefusedHomeFolder,  // the home folder or one of its own system folders, whole
        RefusedSystemPath,  // a system path
        RefusedFileNumber,  // an item of the file system itself
    };
    static bool isRefusal(Verdict verdict);
    // The refusal of the path (text, as the caller gave it) by the verdict's rule; Ask stands for
    // the user's declining the confirmation.
    static Error refusalError(Verdict verdict, const QString& text);
    // The internal answer of a removal: its outcome, and whether a failure is only the check after
    // an administrator removal that reported success.
    struct Removal {
        RemovalOutcome outcome = RemovalOutcome::Failed;
        bool reportedByAdministrator = false;
    };

    static Error makeError(const QString& domain, qint64 code, const QString& message,
                           const QString& filePath = QString());
    static Error changedError(const QString& path);
    // The door's error for a failure of the file operations on the item (text): a protected folder
    // met inside it becomes 1008, with the reason for the user; any other failure stays as it is.
    static Error removalError(const Error& failure, const QString& text);

    void buildSystemBlacklistPaths();
    bool isHomeSystemFolder(const QString& standardized, const QString& resolved) const;
    // Whether the entry is one of the protected folders, whatever name it has now.
    bool isHomeSystemFolderEntry(const OpenFolder& folder, const QByteArray& name) const;
    // Whether the entry the facts describe is a protected folder.
    bool isProtectedEntry(const PathFacts& facts, RuleContext& context) const;
    PathFacts examinePath(const QByteArray& path, const QString& text);
    void completeResolvedPath(PathFacts& facts);
    // The trash folders (KwTrashRoots) of the home folder given, standardized or as built.
    QStringList trashRoots(const QString& home) const;
    QStringList standardizedTrashRoots() const;
    Verdict judge(const PathFacts& facts, RuleContext& context) const;
    // A batch's folder judged once: the names of the roots the rules compare with that lie directly
    // in the folder (an entry of that name is the root itself), and the verdict on every entry
    // whose name is none of them and has no bundle extension (Safe: when its file number passes).
    QStringList namesOfRootsIn(const QString& folderS, const QString& folderR) const;
    Verdict judgeFolderEntries(const OpenFolder& folder, const QString& folderS, const QString& folderR,
                               const QStringList& namesJudgedAlone, RuleContext& context) const;
    static bool isNameJudgedAlone(const QByteArray& name, const QStringList& namesJudgedAlone);
    static bool isOrdinaryFileNumber(quint64 inode);
    bool passesFileNumberTest(const PathFacts& facts) const;
    bool confirm(const PathFacts& facts);
    static bool hasPathRules(RemovalMode mode);
    // Reaches the entry and removes it as the mode says; the text is the caller's path. With a
    // check, everything up to the act itself, whose outcome is then foretold there.
    Removal removeItem(const QByteArray& path, const QString& text, const ItemIdentity& listed, RemovalMode mode,
                       Error* error, RemovalCheck* check = nullptr);
    Removal removeJudged(PathFacts& facts, Verdict verdict, const ItemIdentity& listed, const QString& text,
                         RemovalMode mode, Error* error, RemovalCheck* check = nullptr);
    // What the act on an entry the mode lets go would answer, foretold from its status.
    RemovalOutcome foretell(const OpenFolder& folder, const ItemStatus& status, RemovalMode mode, const QString& text,
                            Error* error) const;
    // The act of the modes without path rules, on the entry in its open folder.
    Removal removeUnruled(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                          RemovalMode mode, Error* error);
    Removal removeWithFallbacks(PathFacts& facts, const ItemIdentity& expected, const QString& text, Error* error);
    bool privilegedRemovalCanHelp(const ItemStatus& status, const Error& failure);
    bool runAdministratorRemoval(const QString& callerPath, const OpenFolder& folder, const QByteArray& name,
                                 const ItemStatus& entry, Error* error);
    bool resolveSecurityBookmark(const QString& path, const QByteArray& data, bool renewWhenStale);
    // Counts a removal that took its entry.
    void counted(RemovalOutcome outcome, bool reportedByAdministrator = false);

    GetAuthorizationServices m_services;
    std::atomic<quint64> m_removalCount{0};

    // Main thread only.
    bool m_cleanupAuthorizationSessionActive = false;
    bool m_cleanupAuthorizationCancelled = false;
    std::unique_ptr<AdministratorScript> m_cleanupAdministratorScript;

    // Changed only on the serial queue; isValidAuth only ever goes from NO to YES during a run.
    std::atomic<bool> m_isValidAuth{false};
    std::atomic<AuthorizationRef> m_authorizationRef{0};
    mutable SerialQueue m_serialQueue;

    // Guarded by m_bookmarkLock.
    mutable std::recursive_mutex m_bookmarkLock;
    QSet<QString> m_authorizedPaths;
    QHash<QString, QByteArray> m_securityBookmarks;
    QHash<QString, QString> m_activeSecurityScopes;

    // Fixed after creation.
    QStringList m_systemBlacklistPaths;
    QStringList m_userWhitelistPaths;
    qsizetype m_whitelistFolderCount = 0; // the leading entries that are folders, not single files
    // The two lists in the rules' standard form (PathStandardizer), as they are compared.
    QStringList m_standardBlacklist;
    QStringList m_standardWhitelist;
    // The home folder and its own system folders (KwHomeSystemFolders), in the same form: never
    // removed whole, in any mode.
    QStringList m_standardHomeSystemFolders;
    // Those and every folder holding the home (as written and with its links resolved): the
    // protected folders, by path.
    QStringList m_protectedFolderPaths;
    // The protected folders as they were when the deleter was made, and as it has seen them since.
    mutable std::mutex m_homeSystemFolderLock;
    mutable ProtectedFolders m_protectedFolders;
};
