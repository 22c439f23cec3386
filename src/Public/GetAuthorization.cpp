#include "Public/GetAuthorization.h"

#include "Platform/AdministratorScript.h"
#include "Platform/AlertPresenter.h"
#include "Platform/BookmarkService.h"
#include "Platform/BundleInfo.h"
#include "Platform/FileOperations.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessRunner.h"
#include "Public/KwPathSafety.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>

const QString GetAuthorization::errorDomain = QStringLiteral("GetAuthorizationError");
const QString GetAuthorization::authorizationErrorDomain = QStringLiteral("OvAuthorizationError");
const QString GetAuthorization::appleScriptErrorKey = QStringLiteral("AppleScriptError");

namespace {

const QString adminRightName = QStringLiteral("system.privilege.admin");

// Below this file number an item belongs to the file system itself (root folder, reserved inodes).
constexpr quint64 lowestOrdinaryFileNumber = 100;

Error makeError(const QString& domain, qint64 code, const QString& message, const QString& filePath = QString())
{
    QVariantMap info;
    info.insert(Error::LocalizedDescriptionKey, message);
    if (!filePath.isNull())
        info.insert(Error::FilePathKey, filePath);
    return Error(domain, code, info);
}

QStringList standardizedTrashRoots()
{
    QStringList roots;
    for (const QString& root : KwTrashRoots())
        roots.append(KwStandardizePath(root));
    return roots;
}

QString deviceAndInode(const ItemStatus& status)
{
    // Both unsigned 64-bit on Linux: formatted as they are, never sign-extended.
    return QString::asprintf("%llu:%llu", static_cast<unsigned long long>(status.device),
                             static_cast<unsigned long long>(status.inode));
}

QString fileTypeName(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("NSFileTypeDirectory");
    if (S_ISREG(mode))
        return QStringLiteral("NSFileTypeRegular");
    if (S_ISLNK(mode))
        return QStringLiteral("NSFileTypeSymbolicLink");
    if (S_ISCHR(mode))
        return QStringLiteral("NSFileTypeCharacterSpecial");
    if (S_ISBLK(mode))
        return QStringLiteral("NSFileTypeBlockSpecial");
    if (S_ISSOCK(mode))
        return QStringLiteral("NSFileTypeSocket");
    return QStringLiteral("NSFileTypeUnknown");
}

} // namespace

GetAuthorizationServices GetAuthorizationServices::platformServices()
{
    static PolkitAuthorizationService authorization;
    static LinuxBookmarkService bookmarks;
    GetAuthorizationServices services;
    services.files = &FileOperations::shared();
    services.authorization = &authorization;
    services.bookmarks = &bookmarks;
    services.makeAdministratorScript = [] { return std::make_unique<PkexecAdministratorScript>(); };
    services.canRaisePrivileges = &PkexecAdministratorScript::canRaisePrivileges;
    return services;
}

GetAuthorization* GetAuthorization::sharedAuthorization()
{
    // Made once, thread-safely, and never destroyed: the deleter lives for the whole run (its
    // teardown would drop every stored bookmark).
    static GetAuthorization* const instance = new GetAuthorization(GetAuthorizationServices::platformServices());
    return instance;
}

GetAuthorization::GetAuthorization(GetAuthorizationServices services)
    : m_services(std::move(services)), m_serialQueue(QStringLiteral("com.velmora.kvz.Pomvex"))
{
    buildSystemBlacklistPaths();
    setupWhitelistPaths();
    restoreSecurityBookmarks();
}

GetAuthorization::~GetAuthorization() { cleanupAllAuthorizations(); }

bool GetAuthorization::cleanupAuthorizationSessionActive() const { return m_cleanupAuthorizationSessionActive; }
bool GetAuthorization::cleanupAuthorizationCancelled() const { return m_cleanupAuthorizationCancelled; }
AdministratorScript* GetAuthorization::cleanupAdministratorScript() const { return m_cleanupAdministratorScript.get(); }
AuthorizationRef GetAuthorization::authorizationRef() const { return m_authorizationRef.load(); }

QByteArray GetAuthorization::authForm() const
{
    QByteArray form;
    m_serialQueue.sync([&] { form = m_authForm; });
    return form;
}

// ---- Path-safety rules ----------------------------------------------------------------------------

void GetAuthorization::buildSystemBlacklistPaths()
{
    QStringList paths{QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/usr"),
                      QStringLiteral("/bin"),    QStringLiteral("/sbin"),    QStringLiteral("/etc"),
                      QStringLiteral("/var"),    QStringLiteral("/tmp"),     QStringLiteral("/Volumes"),
                      QStringLiteral("/private"), QStringLiteral("/dev"),    QStringLiteral("/cores"),
                      QStringLiteral("/home")};
    const QString identifier = BundleInfo::bundleIdentifier();
    if (!identifier.isEmpty()) {
        paths.append(PlatformFolders::cachesDirectory() + QLatin1Char('/') + identifier);
        const QString support = PlatformFolders::applicationSupportDirectory();
        paths.append(support + QLatin1Char('/') + identifier);
        if (!BundleInfo::bundleName().isEmpty())
            paths.append(support + QLatin1Char('/') + BundleInfo::bundleName());
    }
    m_systemBlacklistPaths = paths;
}

void GetAuthorization::setupWhitelistPaths()
{
    // Folders first: their contents may go, the folders themselves never.
    const QStringList folders{PlatformFolders::homeDirectory(),
                              QStringLiteral("/private/var/tmp"),
                              QStringLiteral("/private/var/folders"),
                              QStringLiteral("/private/var/log/asl"),
                              QStringLiteral("/Library/Logs"),
                              QStringLiteral("/private/var/log/DiagnosticMessages")};
    const QStringList files{QStringLiteral("/private/var/log/daily.out"),
                            QStringLiteral("/private/var/log/weekly.out"),
                            QStringLiteral("/private/var/log/monthly.out"),
                            QStringLiteral("/private/var/log/fsck_apfs.log"),
                            QStringLiteral("/private/var/log/fsck_apfs_error.log"),
                            QStringLiteral("/private/var/log/fsck_hfs.log")};
    m_userWhitelistPaths = folders + files;
    m_whitelistFolderCount = folders.size();
}

struct GetAuthorization::PathFacts {
    QString standardized;    // S
    QString entry;           // the folder resolved, the entry's own name not followed
    QString resolved;        // R
    bool statusRead = false; // status holds the lstat of entry
    ItemStatus status;
    Error statusError;      // why it could not be read, otherwise
    bool askedUser = false; // the rules asked the user, so the disk may have changed since the look
};

GetAuthorization::PathFacts GetAuthorization::examinePath(const QString& path)
{
    PathFacts facts;
    facts.standardized = KwStandardizePath(path);
    facts.entry = KwResolveEntryPath(facts.standardized);
    facts.statusRead = m_services.files->itemStatus(facts.entry, &facts.status, &facts.statusError);
    // An entry that is no link, in its resolved folder, is already its own resolved path: only a
    // link, or nothing there, needs R worked out through the file system.
    facts.resolved = facts.statusRead && !facts.status.isSymbolicLink() ? facts.entry : KwResolvePath(facts.standardized);
    return facts;
}

bool GetAuthorization::passesFileNumberTest(const PathFacts& facts)
{
    // The number of the entry at S, whose status is already read when S needed no resolving.
    ItemStatus status = facts.status;
    bool read = facts.statusRead;
    if (facts.entry != facts.standardized)
        read = m_services.files->itemStatus(facts.standardized, &status, nullptr);
    if (!read)
        return true; // nothing there, or nothing readable: the removal itself will tell
    return status.inode >= lowestOrdinaryFileNumber;
}

bool GetAuthorization::isPathSafeToDelete(const QString& path)
{
    if (path.isEmpty())
        return false;
    PathFacts facts = examinePath(path);
    return isPathSafeToDelete(path, facts);
}

bool GetAuthorization::isPathSafeToDelete(const QString& path, PathFacts& facts)
{
    // R follows every link, a final one included, so a link is judged by what it leads to; a
    // dangling link resolves through its folder and is judged as the entry it is. Removal never
    // follows a link either way.
    const QString& S = facts.standardized;
    const QString& R = facts.resolved;

    // Looking up the home folder resolves a path. Every folder these rules build from it ends in
    // "Applications" or is a trash folder (".Trash", or one in a volume's ".Trashes"), so a path
    // that names neither cannot lie in one, and the home folder is looked up only for one that does.
    std::optional<QString> home;
    const auto homeFolder = [&]() -> const QString& {
        if (!home)
            home = KwStandardizePath(PlatformFolders::homeDirectory());
        return *home;
    };

    const QLatin1String applications("Applications");
    for (const QString& folder : {QStringLiteral("/Applications"), QStringLiteral("/System/Applications")}) {
        if (KwPathIsInsideRoot(S, folder) || KwPathIsInsideRoot(R, folder))
            return false;
    }
    if (S.contains(applications) || R.contains(applications)) {
        const QString root = KwStandardizePath(homeFolder() + QStringLiteral("/Applications"));
        if (KwPathIsInsideRoot(S, root) || KwPathIsInsideRoot(R, root))
            return false;
    }

    if (S.contains(QLatin1String(".Trash")) && KwIsTrashItem(S, R, KwTrashRoots(homeFolder())))
        return passesFileNumberTest(facts);

    if (KwPathContainsProtectedBundle(S) || KwPathContainsProtectedBundle(R))
        return false;

    for (qsizetype i = 0; i < m_userWhitelistPaths.size(); ++i) {
        const QString root = KwStandardizePath(m_userWhitelistPaths.at(i));
        if (root.isEmpty() || !KwPathIsInsideRoot(S, root) || !KwPathIsInsideRoot(R, root))
            continue;
        if (i < m_whitelistFolderCount && (S == root || R == root)) {
            if (i == 0)
                return false; // the home folder itself
            continue;         // a whitelisted folder itself is judged like any other path
        }
        return passesFileNumberTest(facts);
    }

    for (const QString& entry : m_systemBlacklistPaths) {
        const QString root = KwStandardizePath(entry);
        if (KwPathIsInsideRoot(S, root) || KwPathIsInsideRoot(R, root))
            return false;
    }

    facts.askedUser = true;
    return requestUserConfirmationForPath(path);
}

QString GetAuthorization::displayPathForAlert(const QString& path)
{
    // A file name may hold line breaks, other control characters and the marks that reorder text;
    // shown as they are, they could make the name look like the alert's own wording or another
    // path. Each is shown as its code point instead.
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        const bool reordering = u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e)
                                || (u >= 0x2066 && u <= 0x2069);
        if (control || reordering)
            shown += QString::asprintf("\\u%04X", unsigned(u));
        else
            shown += c;
    }
    return shown;
}

bool GetAuthorization::requestUserConfirmationForPath(const QString& path)
{
    AlertRequest request;
    request.messageText = QStringLiteral("确认删除文件");
    request.informativeText = QStringLiteral("您确定要删除以下文件吗？\n\n%1\n\n此文件不在标准的可删除路径中，请谨慎操作。")
                                  .arg(displayPathForAlert(path));
    request.buttons = QStringList{QStringLiteral("删除"), QStringLiteral("取消")};
    request.style = AlertRequest::Style::Warning;
    request.icon = AlertRequest::Icon::GenericFile;
    request.iconSize = 64;
    return runAlert(request) == 0;
}

// ---- Deletion -------------------------------------------------------------------------------------

bool GetAuthorization::checkDeletablePath(const QString& path, const QString& emptyMessage, Error* error,
                                          PathFacts* facts)
{
    if (path.isEmpty()) {
        setError(error, makeError(errorDomain, 1001, emptyMessage));
        return false;
    }
    *facts = examinePath(path);
    if (!isPathSafeToDelete(path, *facts)) {
        setError(error, makeError(errorDomain, 1002, QStringLiteral("路径不安全，拒绝删除: ") + path));
        return false;
    }
    return true;
}

bool GetAuthorization::deleteItemAtPath(const QString& path, Error* error)
{
    bool seenGone = false;
    return deleteItemAtPath(path, error, &seenGone);
}

bool GetAuthorization::deleteItemAtPath(const QString& path, Error* error, bool* seenGone)
{
    *seenGone = false;
    PathFacts facts;
    if (!checkDeletablePath(path, QStringLiteral("路径无效"), error, &facts))
        return false;
    // Everything below acts on the entry as the rules judged it: its folder resolved, the entry
    // itself (a link included) never followed.
    const QString& standardized = facts.standardized;
    const QString& entry = facts.entry;
    FileOperations& files = *m_services.files;

    if (facts.askedUser) // the look before the question may be out of date by now
        facts.statusRead = files.itemStatus(entry, &facts.status, &facts.statusError);
    const ItemStatus& status = facts.status;
    if (!facts.statusRead) {
        if (FileOperations::isNoSuchItem(facts.statusError)) {
            *seenGone = true;
            return true; // already gone
        }
        setError(error, facts.statusError);
        return false;
    }

    Error failure;
    bool attempted = false;
    if (files.removeItemIfDeletable(entry, &attempted, &failure)) {
        *seenGone = true;
        return true;
    }

    // Directly in a trash folder only a refusal of rights calls for more than the plain removal, and
    // what the widening below cannot mend goes to the administrator.
    const bool trashItem = standardizedTrashRoots().contains(KwParentPath(standardized));
    if (trashItem && attempted && files.isDeletableFile(entry) && !FileOperations::isPermissionError(failure)) {
        setError(error, failure);
        return false;
    }

    if (attempted && !status.isSymbolicLink()) {
        // The entry's own mode may keep its contents: widen what the removal needs, and put it back
        // when that was not enough. The user's own read-only folder needs no password.
        SavedAttributes saved;
        if (files.widenOwnerPermissions(entry, &saved)) {
            Error retryError;
            if (files.isDeletableFile(entry) && files.removeItem(entry, &retryError)) {
                *seenGone = true;
                return true;
            }
            if (!retryError.isNull())
                failure = retryError;
            files.restoreAttributes(entry, saved);
        }
    }
    if (trashItem)
        return deleteTrashItemAsAdministrator(path, error);
    if (!attempted)
        failure = FileOperations::changeError(EACCES, entry);

    if (!privilegedRemovalCanHelp(entry, failure)) {
        setError(error, failure);
        return false;
    }
    if (!isValidAuth() && !requestAuthorizationWithPrompt(QStringLiteral("需要授权以删除系统文件"), error))
        return false;
    return runAdministratorRemoval(path, KwParentPath(entry), entry, error);
}

bool GetAuthorization::privilegedRemovalCanHelp(const QString& entry, const Error& failure)
{
    // Root can do what a refusal of rights prevented; it cannot do more for a link (the
    // administrator removal refuses links) or for any other kind of failure.
    if (!FileOperations::isPermissionError(failure) || !m_services.canRaisePrivileges || !m_services.canRaisePrivileges())
        return false;
    ItemStatus status;
    return m_services.files->itemStatus(entry, &status, nullptr) && !status.isSymbolicLink();
}

bool GetAuthorization::deleteTrashItemAsAdministrator(const QString& path, Error* error)
{
    const QString standardized = KwStandardizePath(path);
    const QString folder = KwParentPath(standardized);
    const QString resolved = KwResolveEntryPath(standardized);
    if (!standardizedTrashRoots().contains(folder) || !KwIsTrashItem(standardized, resolved, {folder})) {
        setError(error, makeError(errorDomain, 1002, QStringLiteral("管理员删除仅允许真实废纸篓内的完整项目"), path));
        return false;
    }
    return runAdministratorRemoval(path, folder, standardized, error);
}

bool GetAuthorization::runAdministratorRemoval(const QString& callerPath, const QString& folder,
                                               const QString& entry, Error* error)
{
    ItemStatus folderStatus;
    ItemStatus entryStatus;
    FileOperations& files = *m_services.files;
    if (!files.itemStatus(folder, &folderStatus, nullptr) || !folderStatus.isDirectory()
        || !files.itemStatus(entry, &entryStatus, nullptr) || entryStatus.isSymbolicLink()) {
        setError(error, makeError(errorDomain, 1002, QStringLiteral("管理员删除仅允许真实废纸篓内的完整项目"), callerPath));
        return false;
    }
    const QStringList values{folder, entry.section(QLatin1Char('/'), -1), deviceAndInode(folderStatus),
                             deviceAndInode(entryStatus)};

    bool succeeded = false;
    QVariantMap errorInfo;
    dispatchSyncMain([&] {
        if (m_cleanupAuthorizationSessionActive && m_cleanupAuthorizationCancelled) {
            errorInfo.insert(AdministratorScript::errorNumberKey, AdministratorScript::userCanceledNumber);
            errorInfo.insert(AdministratorScript::errorMessageKey, QStringLiteral("本轮清理已取消管理员授权"));
            return;
        }
        std::unique_ptr<AdministratorScript> ownScript;
        AdministratorScript* script = nullptr;
        if (m_cleanupAuthorizationSessionActive) {
            if (!m_cleanupAdministratorScript)
                m_cleanupAdministratorScript = m_services.makeAdministratorScript();
            script = m_cleanupAdministratorScript.get();
        } else {
            ownScript = m_services.makeAdministratorScript();
            script = ownScript.get();
        }
        succeeded = script && script->executeOpen(values, &errorInfo);
        if (!succeeded && errorInfo.value(AdministratorScript::errorNumberKey).toInt() == AdministratorScript::userCanceledNumber)
            m_cleanupAuthorizationCancelled = true;
    });
    if (succeeded)
        return true;
    if (!error)
        return false;
    const bool cancelled = errorInfo.contains(AdministratorScript::errorNumberKey)
                           && errorInfo.value(AdministratorScript::errorNumberKey).toInt() == AdministratorScript::userCanceledNumber;
    const QString scriptMessage = errorInfo.value(AdministratorScript::errorMessageKey).toString();
    Error result = cancelled ? makeError(errorDomain, 1003, QStringLiteral("用户取消了管理员删除授权"), callerPath)
                             : makeError(errorDomain, 1004,
                                         scriptMessage.isEmpty() ? QStringLiteral("管理员删除失败") : scriptMessage,
                                         callerPath);
    result.userInfo().insert(appleScriptErrorKey, errorInfo);
    *error = result;
    return false;
}

bool GetAuthorization::synFastRemovePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    PathFacts facts = examinePath(path);
    if (!isPathSafeToDelete(path, facts))
        return false;
    const QString& entry = facts.entry;
    FileOperations& files = *m_services.files;
    if (files.removeItem(entry, nullptr))
        return true;
    ItemStatus status;
    if (!files.itemStatus(entry, &status, nullptr) || status.isSymbolicLink())
        return false;
    // Only after the plain removal failed: lift the locks and the owner bits that can block it, on
    // the entry itself, and put them back when the removal still fails.
    SavedAttributes saved;
    files.clearLockFlags(entry, &saved);
    files.widenOwnerPermissions(entry, &saved);
    if (!saved.flagsChanged && !saved.modeChanged)
        return false;
    if (files.removeItem(entry, nullptr))
        return true;
    files.restoreAttributes(entry, saved);
    return false;
}

bool GetAuthorization::deleteFileWithSecureMethod(const QString& path, Error* error)
{
    if (path.isEmpty()) {
        setError(error, Error::posix(ENOENT, path));
        return false;
    }
    return m_services.files->removeItem(KwResolveEntryPath(KwStandardizePath(path)), error);
}

bool GetAuthorization::deleteWithPOSIXAPI(const QString& path) { return deleteFileWithSecureMethod(path, nullptr); }

bool GetAuthorization::deleteItemsAtPaths(const QStringList& paths, const std::function<void(qint64, qint64)>& progress,
                                          Error* error)
{
    QStringList kept;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            kept.append(path);
    }
    if (kept.isEmpty())
        return true;
    bool anyNotDeletable = false;
    for (const QString& path : kept)
        anyNotDeletable = anyNotDeletable || !m_services.files->isDeletableFile(KwResolveEntryPath(KwStandardizePath(path)));
    const bool raisingHelps = m_services.canRaisePrivileges && m_services.canRaisePrivileges();
    if (anyNotDeletable && raisingHelps && !isValidAuth()
        && !requestAuthorizationWithPrompt(QStringLiteral("需要授权以批量清理文件"), error))
        return false;

    bool allDeleted = true;
    Error lastFailure;
    const qint64 total = kept.size();
    for (qint64 i = 0; i < total; ++i) {
        Error failure;
        if (!deleteItemAtPath(kept.at(i), &failure)) {
            allDeleted = false;
            lastFailure = failure;
        }
        if (progress)
            dispatchAsyncMain([progress, done = i + 1, total] { progress(done, total); });
    }
    if (!allDeleted)
        setError(error, lastFailure);
    return allDeleted;
}

bool GetAuthorization::deleteWithAlternativeMethod(const QString& path, Error* error)
{
    PathFacts facts;
    if (!checkDeletablePath(path, QStringLiteral("路径为空"), error, &facts))
        return false;
    const QString& entry = facts.entry;
    // "--": a name beginning with "-" is a name, not an option.
    const ProcessResult result =
        runProcess(QStringLiteral("/bin/rm"), {QStringLiteral("-f"), QStringLiteral("--"), entry}, OutputChannels::Merged);
    if (!result.started) {
        setError(error, makeError(QStringLiteral("NSTaskException"), 1004, QStringLiteral("launch path not accessible")));
        return false;
    }
    if (!result.crashed && result.exitCode == 0)
        return true;
    const QString output = QString::fromUtf8(result.output);
    if (!output.contains(QLatin1String("Permission denied")))
        setError(error, makeError(QStringLiteral("NSTaskError"), result.exitCode,
                                  output.isEmpty() ? QStringLiteral("删除失败") : output));
    return false;
}

QVariantMap GetAuthorization::fileAttributesAtPath(const QString& path, Error* error)
{
    ItemStatus status;
    if (!m_services.files->itemStatus(path, &status, error))
        return {};
    return QVariantMap{{QStringLiteral("NSFileType"), fileTypeName(status.mode)},
                       {QStringLiteral("NSFileSize"), status.size},
                       {QStringLiteral("NSFilePosixPermissions"), int(status.mode & 07777)},
                       {QStringLiteral("NSFileOwnerAccountID"), uint(status.owner)},
                       {QStringLiteral("NSFileSystemNumber"), status.device},
                       {QStringLiteral("NSFileSystemFileNumber"), status.inode}};
}

// ---- Administrator right --------------------------------------------------------------------------

bool GetAuthorization::requestAuthorizationWithPrompt(const QString& prompt, Error* error)
{
    Q_UNUSED(prompt); // the system's prompt has its own text; the request passes no environment
    bool granted = false;
    Error failure;
    AuthorizationService& service = *m_services.authorization;
    m_serialQueue.sync([&] {
        if (m_isValidAuth.load()) {
            granted = true;
            return;
        }
        AuthorizationRef ref = 0;
        OSStatus status = service.create(&ref);
        if (status != AuthorizationStatus::success) {
            failure = makeError(authorizationErrorDomain, 1006, QStringLiteral("创建授权失败: ") + QString::number(status));
            return;
        }
        m_authorizationRef.store(ref);
        const quint32 flags = AuthorizationFlags::interactionAllowed | AuthorizationFlags::extendRights
                              | AuthorizationFlags::preAuthorize;
        dispatchSyncMain([&] { status = service.copyRights(ref, adminRightName, flags); });
        if (status == AuthorizationStatus::success) {
            m_isValidAuth.store(true);
            granted = true;
            return;
        }
        // A refused reference is of no further use: freed at once.
        service.free(ref, AuthorizationFlags::defaults);
        m_authorizationRef.store(0);
        failure = makeError(authorizationErrorDomain, 1003,
                            status == AuthorizationStatus::canceled ? QStringLiteral("用户取消了授权")
                                                                    : QStringLiteral("授权失败: ") + QString::number(status));
    });
    if (!granted)
        setError(error, failure);
    return granted;
}

bool GetAuthorization::revokeAuthorization()
{
    bool freed = true;
    m_serialQueue.sync([&] {
        const AuthorizationRef ref = m_authorizationRef.load();
        if (!m_isValidAuth.load() || !ref)
            return;
        freed = m_services.authorization->free(ref, AuthorizationFlags::defaults) == AuthorizationStatus::success;
        m_isValidAuth.store(false);
        m_authorizationRef.store(0);
    });
    return freed;
}

bool GetAuthorization::isAuthorized()
{
    bool authorized = false;
    m_serialQueue.sync([&] { authorized = m_isValidAuth.load(); });
    return authorized;
}

bool GetAuthorization::allocAuthorization()
{
    bool granted = false;
    AuthorizationService& service = *m_services.authorization;
    m_serialQueue.sync([&] {
        if (m_isValidAuth.load()) {
            granted = true;
            return;
        }
        AuthorizationRef ref = 0;
        if (service.create(&ref) != AuthorizationStatus::success)
            return;
        OSStatus status = AuthorizationStatus::internal;
        const quint32 flags = AuthorizationFlags::interactionAllowed | AuthorizationFlags::extendRights;
        dispatchSyncMain([&] { status = service.copyRights(ref, adminRightName, flags); });
        QByteArray form;
        if (status != AuthorizationStatus::success || service.makeExternalForm(ref, &form) != AuthorizationStatus::success) {
            // The flag is set only once the right is held, so no reader sees it early.
            service.free(ref, AuthorizationFlags::defaults);
            return;
        }
        m_authorizationRef.store(ref);
        m_authForm = form;
        m_isValidAuth.store(true);
        granted = true;
    });
    return granted;
}

AuthorizationRef GetAuthorization::getAuthorizationRet()
{
    if (!isValidAuth())
        return 0;
    const QByteArray form = authForm();
    AuthorizationService& service = *m_services.authorization;
    AuthorizationRef ref = 0;
    if (service.createFromExternalForm(form, &ref) != AuthorizationStatus::success)
        return 0;
    const quint32 flags = AuthorizationFlags::interactionAllowed | AuthorizationFlags::extendRights;
    dispatchSyncMain([&] { service.copyRights(ref, adminRightName, flags); });
    return ref;
}

// ---- Cleanup session ------------------------------------------------------------------------------

void GetAuthorization::beginCleanupAuthorizationSession()
{
    dispatchSyncMain([this] {
        m_cleanupAdministratorScript.reset();
        m_cleanupAuthorizationCancelled = false;
        m_cleanupAuthorizationSessionActive = true;
    });
}

void GetAuthorization::endCleanupAuthorizationSession()
{
    dispatchSyncMain([this] {
        m_cleanupAdministratorScript.reset();
        m_cleanupAuthorizationCancelled = false;
        m_cleanupAuthorizationSessionActive = false;
    });
}

QString GetAuthorization::description() const
{
    qsizetype bookmarks = 0;
    {
        std::lock_guard lock(m_bookmarkLock);
        bookmarks = m_securityBookmarks.size();
    }
    return QString::asprintf("<GetAuthorization: %p, isValidAuth: %d, bookmarks: %lu>", static_cast<const void*>(this),
                             int(isValidAuth()), static_cast<unsigned long>(bookmarks));
}
