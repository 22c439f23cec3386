#pragma once

#include "Platform/AuthorizationService.h"
#include "Platform/Dispatch.h"
#include "Platform/Error.h"
#include "Platform/FileOperations.h"
#include "Platform/ListedFolder.h"
#include "Platform/ListedItem.h"
#include "Platform/OpenFolder.h"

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
class BookmarkService;

// The platform services the deleter works through. ProgramServices builds the program's deleter
// over forFiles(); tests build an instance of their own with fakes.
struct GetAuthorizationServices {
    FileOperations* files = nullptr;
    AuthorizationService* authorization = nullptr;
    BookmarkService* bookmarks = nullptr;
    // Makes the administrator script (once per cleanup session, or per removal outside one).
    std::function<std::unique_ptr<AdministratorScript>()> makeAdministratorScript;
    // Whether running as administrator could do more than the process's own rights.
    std::function<bool()> canRaisePrivileges;

    // The platform's authorization, bookmarks and administrator script, over files.
    static GetAuthorizationServices forFiles(FileOperations& files);
};

// What became of one item handed to the guarded deleter.
enum class RemovalOutcome {
    Removed, // removed now: nothing is left under its name
    WasGone, // nothing was there when its removal started, so this removal freed nothing
    Changed, // no longer the entry that was listed, or a folder on its path is now a link: kept
    Failed,  // refused by the rules, or the removal failed: the error tells why
};

// How one removal goes. Each mode has its own refusals; all of them reach the entry without
// following a link on its way, act only while it is still the entry expected (when that is known),
// never take a link's target and never go into another mount.
enum class RemovalMode {
    Ordinary,    // the path-safety rules (asking the user where they say so), then the removal with
                 // its fallbacks: the entry's owner bits widened, then the administrator removal
    Quick,       // the rules, the plain removal, and once more after the entry's locks and owner bits
                 // were lifted (put back when it still fails)
    Plain,       // the rules, then the plain removal alone
    EmptyFolder, // the rules, then the folder only while it is empty; anything else is refused
    Overwritten, // the final removal of what the shredder overwrote: no path rules (its list refused
                 // the roots when it was made), the entry whole, no fallback
    ErasedFolder, // a folder whose entries the shredder erased: no path rules, only while empty
    Bundle,      // the uninstaller's application bundle: no path rules, the bundle whole, no fallback
};

// What a removal would do, answered without doing it (GetAuthorization::check).
struct RemovalCheck {
    // The outcome the removal would give: Removed when it would go ahead (after asking, when asks).
    // A failure of the disk operation itself (missing rights, a folder that gains an entry) is
    // known only by trying.
    RemovalOutcome outcome = RemovalOutcome::Failed;
    bool asks = false; // the rules would ask the user first
    Error error;       // the refusal, as the removal would give it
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
class GetAuthorization
{
public:
    static const QString errorDomain;              // "GetAuthorizationError"
    static const QString authorizationErrorDomain; // "OvAuthorizationError"
    static const QString appleScriptErrorKey;      // "AppleScriptError"
    static const QString bookmarkKeyPrefix;        // "Bookmark_"
    static const QString failureReasonKey;         // "NSLocalizedFailureReason": a refusal's rule, for the user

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
    // How many removals through the door have taken something so far (any thread). A page that
    // shows sizes of what other pages may remove measures them again once this has moved.
    quint64 removalCount() const { return m_removalCount.load(); }

    // Path-safety rules.
    // Whether an error is a refusal by the rules (code 1002): nothing was tried. Its failure reason
    // (failureReasonKey) names the rule in the user's words.
    static bool isRefusalByRules(const Error& error);
    // What to tell the user of a refusal by the rules: its failure reason (its message when it has
    // none); "" for any other error.
    static QString refusalReason(const Error& error);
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

    // The door itself: the item, only while it is still the entry listed (when its identity is
    // known), as the mode says. The entry points below are the modes under their own names.
    RemovalOutcome remove(const ListedItem& item, RemovalMode mode, Error* error = nullptr);
    // What remove would answer for the item in that mode now, without removing, widening or asking.
    RemovalCheck check(const ListedItem& item, RemovalMode mode);
    // The same removal for an engine that holds the entry's folder open already (the shredder after
    // its rename, the uninstaller's bundle): only the modes without path rules (Overwritten,
    // ErasedFolder, Bundle); the others are refused (EINVAL). The error is the file operation's.
    RemovalOutcome removeEntryIn(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                                 RemovalMode mode, Error* error = nullptr);

    // Removes an entry listed earlier, only while it is still the entry listed (when its identity
    // is known): deleteItemAtPath's rules, fallbacks and prompts, on the path's bytes. Removed only
    // when nothing is left under its name (the administrator removal's report is checked); WasGone
    // when nothing was there to begin with; Changed (error 1007, "changed since the scan") when
    // another entry is there now or a folder on its path has become a link.
    RemovalOutcome deleteListedItem(const ListedItem& item, Error* error = nullptr);

    // Removes entries of one listed folder, reporting each in order. The folder is judged, checked
    // against its listed identity and opened once; each entry is judged by the rules from the
    // folder's judgement and its own name and identity, and removed relative to the open folder
    // when it is still the entry listed (an entry with onlyIfEmpty only while it is an empty
    // folder). What differs from its folder is judged alone, as deleteListedItem does: a link (the
    // rules judge it by its target), an entry the rules would ask about, and a removal refused for
    // rights (the widening and administrator fallbacks).
    using EntryReport = std::function<void(qsizetype index, RemovalOutcome outcome, const Error& error)>;
    void deleteListedEntries(const ListedFolder& batch, const EntryReport& report);

    // Removes the folder at path only while it is empty, after the rules (1001, 1002 as
    // deleteItemAtPath): YES when it was removed or nothing was there. A folder that has gained an
    // entry stays (ENOTEMPTY), and anything that is no folder is refused (ENOTDIR).
    bool deleteEmptyFolderAtPath(const QString& path, Error* error = nullptr);
    // The same for a folder listed earlier, only while it is still the folder listed.
    RemovalOutcome deleteEmptyListedFolder(const ListedItem& folder, Error* error = nullptr);

    // The administrator removal of a whole item lying directly in a real trash folder.
    bool deleteTrashItemAsAdministrator(const QString& path, Error* error = nullptr);
    // The rules, then the plain removal; only when that fails, the entry's locks and owner bits
    // are lifted for one more try (and put back when it fails too).
    bool synFastRemovePath(const QString& path);
    // The same quick removal for an entry listed earlier, only while it is still the entry listed
    // (outcomes as deleteListedItem's).
    RemovalOutcome fastRemoveListedItem(const ListedItem& item, Error* error = nullptr);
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
