#pragma once

#include "Platform/ProcessRunner.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <mutex>

using OSStatus = qint32;
using AuthorizationRef = quint64; // 0: no reference

// Statuses and flags as the platform's authorization services give them.
namespace AuthorizationStatus {
constexpr OSStatus success = 0;
constexpr OSStatus invalidRef = -60002;
constexpr OSStatus denied = -60005;
constexpr OSStatus canceled = -60006;
constexpr OSStatus interactionNotAllowed = -60007;
constexpr OSStatus internal = -60008;
} // namespace AuthorizationStatus

namespace AuthorizationFlags {
constexpr quint32 defaults = 0;
constexpr quint32 interactionAllowed = 1 << 0;
constexpr quint32 extendRights = 1 << 1;
constexpr quint32 partialRights = 1 << 2;
constexpr quint32 destroyRights = 1 << 3;
constexpr quint32 preAuthorize = 1 << 4;
} // namespace AuthorizationFlags

// Administrator rights: create a reference, ask it for a right (the system shows its own prompt
// when interaction is allowed), free it, and pass it around in its 32-byte external form.
class AuthorizationService
{
public:
    static constexpr int externalFormLength = 32;

    virtual ~AuthorizationService() = default;

    // A reference with no rights, no environment, default flags.
    virtual OSStatus create(AuthorizationRef* ref) = 0;
    // Asks the reference for the named right; may show the system's prompt. Blocks until answered.
    virtual OSStatus copyRights(AuthorizationRef ref, const QString& rightName, quint32 flags) = 0;
    virtual OSStatus free(AuthorizationRef ref, quint32 flags) = 0;
    virtual OSStatus makeExternalForm(AuthorizationRef ref, QByteArray* form) = 0;
    virtual OSStatus createFromExternalForm(const QByteArray& form, AuthorizationRef* ref) = 0;
};

// Linux backend: polkit. A right is checked with pkcheck against this process (identified by pid,
// start time and uid, so the check cannot be raced by a reused pid); polkit's agent shows the
// prompt. Like the platform's call, this only checks the right: it lends no privileges of its own.
// The action checked is the program's own administrator action when polkit knows it (pkaction), so
// that the grant polkit keeps for it also covers the removals that follow; otherwise polkit's
// general one.
class PolkitAuthorizationService : public AuthorizationService
{
public:
    static const QString execActionId; // "org.freedesktop.policykit.exec"

    explicit PolkitAuthorizationService(QString ownAction = QString());

    OSStatus create(AuthorizationRef* ref) override;
    OSStatus copyRights(AuthorizationRef ref, const QString& rightName, quint32 flags) override;
    OSStatus free(AuthorizationRef ref, quint32 flags) override;
    OSStatus makeExternalForm(AuthorizationRef ref, QByteArray* form) override;
    OSStatus createFromExternalForm(const QByteArray& form, AuthorizationRef* ref) override;

    // The action a rights request checks: the own action when polkit has it registered.
    QString actionToCheck() const;
    // The pkcheck arguments for the process identified by pid, start time and uid.
    static QStringList pkcheckArguments(const QString& action, qint64 pid, const QString& startTime, uint uid,
                                        bool allowInteraction);
    // The start time (field 22) from the text of /proc/<pid>/stat; "" when it cannot be found.
    static QString startTimeFromProcStat(const QByteArray& stat);
    // pkcheck's exit status as the platform's status: 0 granted, 3 dismissed (cancelled), else refused.
    static OSStatus statusForPkcheckResult(const ProcessResult& result);

private:
    QString m_ownAction;
    std::mutex m_mutex;
    std::map<AuthorizationRef, bool> m_references; // reference -> right granted
    AuthorizationRef m_next = 1;
};
