/*
 * Sets up and tears down the guarded deleter, holds its administrator right and marks where a
 * cleanup session begins and ends. The right is a reference plus a validity flag, both changed
 * only on the serial queue, so a request, a query and a revocation never overlap. The session
 * state belongs to the main thread instead, and the removal code reads it there to choose its
 * administrator script. A granted right is kept until it is revoked, which the destructor does
 * last.
 */
#include "Door/GetAuthorization.h"

#include "Platform/AdministratorScript.h"
#include "Platform/BookmarkService.h"

const QString GetAuthorization::authorizationErrorDomain = QStringLiteral("OvAuthorizationError");
const QString GetAuthorization::appleScriptErrorKey = QStringLiteral("AppleScriptError");

namespace {

const QString adminRightName = QStringLiteral("system.privilege.admin");

} // namespace

// Stores the addresses of the services passed in and takes no ownership, so they must outlive
// every deleter built from the result.
GetAuthorizationServices GetAuthorizationServices::forFiles(FileOperations& files, MountedVolumes& mounts,
                                                            AlertPresenter* alerts, UserDefaults& defaults,
                                                            AuthorizationService& authorization,
                                                            BookmarkService& bookmarks)
{
    GetAuthorizationServices services;
    services.files = &files;
    services.authorization = &authorization;
    services.bookmarks = &bookmarks;
    services.mounts = &mounts;
    services.alerts = alerts;
    services.defaults = &defaults;
    // Each call makes a new script; within a cleanup session the removal code calls this once and
    // keeps what it gets.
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
    // This can write as well as read: a stored bookmark that resolves but reads as stale is
    // renewed and saved again.
    restoreSecurityBookmarks();
}

GetAuthorization::~GetAuthorization() { cleanupAllAuthorizations(); }

bool GetAuthorization::cleanupAuthorizationSessionActive() const { return m_cleanupAuthorizationSessionActive; }

// ---- Administrator right --------------------------------------------------------------------------

bool GetAuthorization::requestAuthorizationWithPrompt(const QString& prompt, Error* error)
{
    Q_UNUSED(prompt); // the system's prompt has its own text; the request passes no environment
    bool granted = false;
    Error failure;
    AuthorizationService& service = *m_services.authorization;
    m_serialQueue.sync([&] {
        // Callers queue up here, so one that waited behind a granted prompt gets the right without
        // a second prompt.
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
        // The queue stays held until the user answers; a main thread waiting on the queue would
        // deadlock here.
        dispatchSyncMain([&] { status = service.copyRights(ref, adminRightName, flags); });
        if (status == AuthorizationStatus::success) {
            m_isValidAuth.store(true);
            granted = true;
            return;
        }
        // A refused reference is of no further use: freed at once.
        service.free(ref, AuthorizationFlags::defaults);
        m_authorizationRef.store(0);
        // Cancelling and any other refusal share code 1003 and differ only in the message.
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
        // With nothing granted there is nothing to free, and the answer stays true.
        if (!m_isValidAuth.load() || !ref)
            return;
        freed = m_services.authorization->free(ref, AuthorizationFlags::defaults) == AuthorizationStatus::success;
        // Cleared even when the free failed, so a second call finds no right and answers true.
        m_isValidAuth.store(false);
        m_authorizationRef.store(0);
    });
    return freed;
}

bool GetAuthorization::isAuthorized()
{
    bool authorized = false;
    // Going through the queue makes this wait for a prompt in progress, unlike isValidAuth(),
    // which reads the flag directly.
    m_serialQueue.sync([&] { authorized = m_isValidAuth.load(); });
    return authorized;
}

// ---- Cleanup session ------------------------------------------------------------------------------

void GetAuthorization::beginCleanupAuthorizationSession()
{
    dispatchSyncMain([this] {
        m_cleanupAdministratorScript.reset();
        // A cancel outside a session sets this flag too; left set, it would make the new session
        // refuse its first administrator removal.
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
