#pragma once

#include "Platform/AuthorizationService.h"
#include "Platform/Dispatch.h"
#include "Platform/Error.h"
#include "Platform/FileOperations.h"
#include "Platform/ListedFolder.h"
#include "Platform/ListedItem.h"
#include "Platform/OpenFolder.h"
#include "Public/RemovalDoor.h"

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
// the operations below under their own names are the rest of the deleter, and forwards to the modes.
class GetAuthorization : public RemovalDoor
{
public:
    // errorDomain ("GetAuthorizationError") and failureReasonKey are the face's.
    static const QString authorizationErrorDomain; // "OvAuthorizationError"
    static const QString appleScriptErrorKey;      // "AppleScriptError"
    static const QString bookmarkKeyPrefix;        // "Bookmark_"

    explicit GetAuthorization(GetAuthorizationServices services);
    ~GetAuthorization() override;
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
    quint64 removalCount() const override { return m_removalCount.load(); }

    // Path-safety rules.
    // isRefusalByRules and refusalReason are the face's.
    bool isPathSafeToDelete(const QString& path);
    bool requestUserConfirmationForPath(const QString& path);
    // The path as the alert shows it: control and text-reordering characters as "\uXXXX".
    static QString displayPathForAlert(const QString& path);
    void setupWhitelistPaths();

    // The door's face (RemovalDoor).
    RemovalOutcome remove(const ListedItem& item, RemovalMode mode, Error* error = nullptr) override;
    RemovalCheck check(const ListedItem& item, RemovalMode mode) override;
    RemovalOutcome removeEntryIn(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                                 RemovalMode mode, Error* error = nullptr) override;
    void removeListedEntries(const ListedFolder& batch, const EntryReport& report) override;

    // Deletion under its own names: the Ordinary mode on a path. YES when the item is gone (also
    // when it did not exist, and when the administrator removal reported it gone).
    bool deleteItemAtPath(const QString& path, Error* error = nullptr);

    // The administrator removal of a whole item lying directly in a real trash folder.
    bool deleteTrashItemAsAdministrator(const QString& path, Error* error = nullptr);
    // The rules, then the plain removal; only when that fails, the entry's locks and owner bits
    // are lifted for one more try (and put back when it fails too).
    bool synFastRemovePath(const QString& path);
    // The rules (1002), then the plain removal alone, with no fallback; its error handed back.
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

protected:
    // The face's cleanup session: the two above.
    void beginCleanupSession() override { beginCleanupAuthorizationSession(); }
    void endCleanupSession() override { endCleanupAuthorizationSession(); }

private:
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

    void buildSystemBlacklistPaths();
    bool isHomeSystemFolder(const QString& standardized, const QString& resolved) const;
    // Whether the entry is one of those folders, whatever name it has now.
    bool isHomeSystemFolderEntry(const OpenFolder& folder, const QByteArray& name) const;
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
    // The two lists in the rules' standard form (PathStandardizer), as they are compared.
    QStringList m_standardBlacklist;
    QStringList m_standardWhitelist;
    // The home folder and its own system folders (KwHomeSystemFolders), in the same form: never
    // removed whole, in any mode.
    QStringList m_standardHomeSystemFolders;
    // Those folders as they were when the deleter was made, and as it has seen them since.
    mutable std::mutex m_homeSystemFolderLock;
    mutable QList<ItemIdentity> m_homeSystemFolderIdentities;
};
