/*
 * Deletes files singly or in batches and obtains, shares and gives up the administrator right that
 * some removals need. The reference, its external form and the validity flag are changed on one
 * serial queue, so concurrent requests are handled one after another, while the calls that ask for
 * the right run on the main thread. The cleanup session's fields are likewise set on the main
 * thread. Failures are reported through a false, zero or empty result, in several methods together
 * with an Error.
 */
#include "Public/GetAuthorization.h"

#include "Platform/AdministratorScript.h"
#include "Platform/BookmarkService.h"
#include "Platform/ProcessRunner.h"
#include "Public/KwPathSafety.h"

#include <QFile>
#include <sys/stat.h>

const QString GetAuthorization::authorizationErrorDomain = QStringLiteral("OvAuthorizationError");
const QString GetAuthorization::appleScriptErrorKey = QStringLiteral("AppleScriptError");

namespace {

const QString adminRightName = QStringLiteral("system.privilege.admin");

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
    // Reached by a mode that matches none of the tests, such as a FIFO's.
    return QStringLiteral("NSFileTypeUnknown");
}

} // namespace

GetAuthorizationServices GetAuthorizationServices::forFiles(FileOperations& files, MountedVolumes& mounts,
                                                            AlertPresenter* alerts, UserDefaults& defaults,
                                                            AuthorizationService& authorization,
                                                            BookmarkService& bookmarks)
{
    // The structure keeps only addresses, so the objects passed in must outlive whatever uses it.
    GetAuthorizationServices services;
    services.files = &files;
    services.authorization = &authorization;
    services.bookmarks = &bookmarks;
    services.mounts = &mounts;
    services.alerts = alerts;
    services.defaults = &defaults;
    // A factory rather than a finished script: each call builds a new one that belongs to the
    // caller.
    services.makeAdministratorScript = [] {
        return std::make_unique<PkexecAdministratorScript>(PkexecAdministratorScript::pkexecPath,
                                                           PkexecAdministratorScript::removalProgram());
    };
    services.canRaisePrivileges = &PkexecAdministratorScript::canRaisePrivileges;
    return services;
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
    // The form is copied on the queue, so it cannot be read while allocAuthorization is replacing
    // it.
    m_serialQueue.sync([&] { form = m_authForm; });
    return form;
}

// ---- Batches and other removals -------------------------------------------------------------------

bool GetAuthorization::deleteItemsAtPaths(const QStringList& paths, const std::function<void(qint64, qint64)>& progress,
                                          Error* error)
{
    // Empty paths are dropped before counting: of "", "/a" and "/b" two remain, and progress
    // reports 1 of 2, then 2 of 2.
    QStringList kept;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            kept.append(path);
    }
    // Nothing to delete counts as success, without a prompt or a progress call.
    if (kept.isEmpty())
        return true;
    bool anyNotDeletable = false;
    for (const QString& path : kept)
        anyNotDeletable = anyNotDeletable || !m_services.files->isDeletableFile(path);
    const bool raisingHelps = m_services.canRaisePrivileges && m_services.canRaisePrivileges();
    // The right is asked for once, ahead of the loop, and only if some item needs it, raising
    // privileges is possible and it is not yet held. A refusal ends the batch before anything is
    // deleted. Where privileges cannot be raised, the loop still runs and deletes what it can.
    if (anyNotDeletable && raisingHelps && !isValidAuth()
        && !requestAuthorizationWithPrompt(QStringLiteral("需要授权以批量清理文件"), error))
        return false;

    bool allDeleted = true;
    Error lastFailure;
    const qint64 total = kept.size();
    for (qint64 i = 0; i < total; ++i) {
        Error failure;
        // A failure does not stop the batch. If the second of three items fails, the third is
        // still tried, and the answer is false with the second's error; with several failures only
        // the last is reported.
        if (!deleteItemAtPath(kept.at(i), &failure)) {
            allDeleted = false;
            lastFailure = failure;
        }
        // The numbers and the callback are captured by value because the call runs later on the
        // main thread, possibly after this method has returned.
        if (progress)
            dispatchAsyncMain([progress, done = i + 1, total] { progress(done, total); });
    }
    if (!allDeleted)
        setError(error, lastFailure);
    return allDeleted;
}

bool GetAuthorization::deleteWithAlternativeMethod(const QString& path, Error* error)
{
    if (path.isEmpty()) {
        setError(error, makeError(errorDomain, 1001, QStringLiteral("路径为空")));
        return false;
    }
    const PathFacts facts = examinePath(QFile::encodeName(KwStandardizePath(path)), path);
    RuleContext context;
    const Verdict verdict = judge(facts, context);
    // Both a refusal by the rules and a question answered with no stop here, before any command is
    // started.
    if (isRefusal(verdict) || (verdict == Verdict::Ask && !confirm(facts))) {
        setError(error, refusalError(verdict, path));
        return false;
    }
    // "--": a name beginning with "-" is a name, not an option.
    const ProcessResult result = runProcess(QStringLiteral("/bin/rm"),
                                            {QStringLiteral("-f"), QStringLiteral("--"), QFile::decodeName(facts.physical)},
                                            OutputChannels::Merged);
    if (!result.started) {
        setError(error, makeError(QStringLiteral("NSTaskException"), 1004, QStringLiteral("launch path not accessible")));
        return false;
    }
    // With -f, rm also exits with 0 when the file does not exist, so a missing item counts as
    // deleted. Without -r it fails on a directory.
    if (!result.crashed && result.exitCode == 0)
        return true;
    const QString output = QString::fromUtf8(result.output);
    // The text can be searched because rm's error channel is merged into its output. For a
    // permission failure the method returns false and leaves error as it was, so callers must go
    // by the return value.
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
    // The mask 07777 drops the file type and keeps the permissions with the setuid, setgid and
    // sticky bits: mode 0100644 becomes 0644.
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
        // A caller that waited on the queue behind another request finds the right already granted
        // and returns without a second prompt.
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
        // Stored before the right is granted; until the flag is set as well, the reference does
        // not count as valid.
        m_authorizationRef.store(ref);
        const quint32 flags = AuthorizationFlags::interactionAllowed | AuthorizationFlags::extendRights
                              | AuthorizationFlags::preAuthorize;
        // The request may put up a dialog, so it runs on the main thread while the queue waits for
        // its status.
        dispatchSyncMain([&] { status = service.copyRights(ref, adminRightName, flags); });
        if (status == AuthorizationStatus::success) {
            m_isValidAuth.store(true);
            granted = true;
            return;
        }
        // A refused reference is of no further use: freed at once.
        service.free(ref, AuthorizationFlags::defaults);
        m_authorizationRef.store(0);
        // Cancelling and other failures share code 1003 and differ only in their text; 1006 means
        // that no reference could be created.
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
    // Stays true when there is nothing to give up, so revoking twice succeeds both times.
    bool freed = true;
    m_serialQueue.sync([&] {
        const AuthorizationRef ref = m_authorizationRef.load();
        if (!m_isValidAuth.load() || !ref)
            return;
        freed = m_services.authorization->free(ref, AuthorizationFlags::defaults) == AuthorizationStatus::success;
        // Cleared even if freeing failed, so the next request starts with a new reference.
        m_isValidAuth.store(false);
        m_authorizationRef.store(0);
    });
    return freed;
}

bool GetAuthorization::isAuthorized()
{
    bool authorized = false;
    // Goes through the queue, so a request in progress is finished before the answer is given.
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
        // The external form is made only once the right is granted. If either step fails, the
        // reference is freed and the members keep their earlier values.
        if (status != AuthorizationStatus::success || service.makeExternalForm(ref, &form) != AuthorizationStatus::success) {
            // The flag is set only once the right is held, so no reader sees it early.
            service.free(ref, AuthorizationFlags::defaults);
            return;
        }
        // The reference and form are stored ahead of the flag, so code that sees the flag set here
        // finds both in place.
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
    // A separate reference is built from the external form and not kept in a member, so it is the
    // caller's to free.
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
        // Discards the script and the cancelled mark of an earlier session, so neither carries
        // over. The dispatch is synchronous: the new state is in place when this method returns.
        m_cleanupAdministratorScript.reset();
        m_cleanupAuthorizationCancelled = false;
        m_cleanupAuthorizationSessionActive = true;
    });
}

void GetAuthorization::endCleanupAuthorizationSession()
{
    dispatchSyncMain([this] {
        // Leaves the session fields cleared even when no session was open.
        m_cleanupAdministratorScript.reset();
        m_cleanupAuthorizationCancelled = false;
        m_cleanupAuthorizationSessionActive = false;
    });
}

QString GetAuthorization::description() const
{
    qsizetype bookmarks = 0;
    {
        // The lock covers only the reading of the count and is released before the text is built.
        std::lock_guard lock(m_bookmarkLock);
        bookmarks = m_securityBookmarks.size();
    }
    // The casts match the format, since variadic arguments are not converted to fit %d and %lu.
    return QString::asprintf("<GetAuthorization: %p, isValidAuth: %d, bookmarks: %lu>", static_cast<const void*>(this),
                             int(isValidAuth()), static_cast<unsigned long>(bookmarks));
}
