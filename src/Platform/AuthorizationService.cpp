#include "Platform/AuthorizationService.h"

#include <QFile>
#include <QtEndian>
#include <unistd.h>

const QString PolkitAuthorizationService::execActionId = QStringLiteral("org.freedesktop.policykit.exec");

namespace {
// Eight bytes; the reference follows as eight more, and the rest of the form stays zero.
const QByteArray externalFormMagic = QByteArrayLiteral("PVXAUTH1");
}

PolkitAuthorizationService::PolkitAuthorizationService(QString ownAction) : m_ownAction(std::move(ownAction)) {}

QString PolkitAuthorizationService::actionToCheck() const
{
    // Without an own action there is nothing to look up, so no process is started.
    if (m_ownAction.isEmpty())
        return execActionId;
    const ProcessResult known =
        runProcess(QStringLiteral("/usr/bin/pkaction"), {QStringLiteral("--action-id"), m_ownAction});
    // Anything short of a clean exit with 0 falls back to the general action, also when pkaction
    // itself could not run.
    return known.started && !known.crashed && !known.timedOut && known.exitCode == 0 ? m_ownAction : execActionId;
}

OSStatus PolkitAuthorizationService::create(AuthorizationRef* ref)
{
    if (!ref)
        return AuthorizationStatus::invalidRef;
    // Numbers count up from 1 and are not handed out again, so a freed reference stays invalid and
    // 0 keeps meaning none.
    std::lock_guard lock(m_mutex);
    *ref = m_next++;
    m_references[*ref] = false;
    return AuthorizationStatus::success;
}

OSStatus PolkitAuthorizationService::copyRights(AuthorizationRef ref, const QString& rightName, quint32 flags)
{
    Q_UNUSED(rightName); // the one right asked for is administration: the removal's polkit action
    {
        // Released before pkcheck runs: that may wait for a password, and every other call on this
        // object would wait with it.
        std::lock_guard lock(m_mutex);
        if (!m_references.count(ref))
            return AuthorizationStatus::invalidRef;
    }
    QFile statFile(QStringLiteral("/proc/self/stat"));
    if (!statFile.open(QIODevice::ReadOnly))
        return AuthorizationStatus::internal;
    const QString startTime = startTimeFromProcStat(statFile.readAll());
    if (startTime.isEmpty())
        return AuthorizationStatus::internal;
    // The only flag that has an effect here; the other bits are ignored.
    const bool interactive = flags & AuthorizationFlags::interactionAllowed;
    const ProcessResult result = runProcess(QStringLiteral("/usr/bin/pkcheck"),
                                            pkcheckArguments(actionToCheck(), ::getpid(), startTime, ::getuid(), interactive));
    const OSStatus status = statusForPkcheckResult(result);
    if (status == AuthorizationStatus::success) {
        std::lock_guard lock(m_mutex);
        // The reference may have been freed during the prompt; assigning without this test would
        // put it back into the table.
        if (m_references.count(ref))
            m_references[ref] = true;
    }
    return status;
}

OSStatus PolkitAuthorizationService::free(AuthorizationRef ref, quint32 flags)
{
    Q_UNUSED(flags);
    std::lock_guard lock(m_mutex);
    return m_references.erase(ref) ? AuthorizationStatus::success : AuthorizationStatus::invalidRef;
}

OSStatus PolkitAuthorizationService::makeExternalForm(AuthorizationRef ref, QByteArray* form)
{
    std::lock_guard lock(m_mutex);
    if (!form || !m_references.count(ref))
        return AuthorizationStatus::invalidRef;
    QByteArray bytes(externalFormLength, '\0');
    bytes.replace(0, externalFormMagic.size(), externalFormMagic);
    // Reference 1 gives the magic in bytes 0 to 7, seven zero bytes, a 1 in byte 15 and sixteen
    // zero bytes.
    qToBigEndian<quint64>(ref, bytes.data() + externalFormMagic.size());
    *form = bytes;
    return AuthorizationStatus::success;
}

OSStatus PolkitAuthorizationService::createFromExternalForm(const QByteArray& form, AuthorizationRef* ref)
{
    // The length test comes first for a reason: it guarantees that the eight bytes read behind the
    // magic exist. *ref is written only on success.
    if (!ref || form.size() != externalFormLength || !form.startsWith(externalFormMagic))
        return AuthorizationStatus::invalidRef;
    const AuthorizationRef id = qFromBigEndian<quint64>(form.constData() + externalFormMagic.size());
    std::lock_guard lock(m_mutex);
    if (!m_references.count(id))
        return AuthorizationStatus::invalidRef;
    *ref = id;
    return AuthorizationStatus::success;
}

QStringList PolkitAuthorizationService::pkcheckArguments(const QString& action, qint64 pid, const QString& startTime,
                                                         uint uid, bool allowInteraction)
{
    // The subject is one argument, such as "4242,98765,1000" for pid, start time and uid.
    QStringList arguments{QStringLiteral("--action-id"), action,
                          QStringLiteral("--process"),
                          QString::number(pid) + QLatin1Char(',') + startTime + QLatin1Char(',') + QString::number(uid)};
    if (allowInteraction)
        arguments.append(QStringLiteral("--allow-user-interaction"));
    return arguments;
}

QString PolkitAuthorizationService::startTimeFromProcStat(const QByteArray& stat)
{
    // "pid (comm) state ppid ...": comm may hold spaces and parentheses, so the fields are counted
    // from the last ')'. The field after it is field 3; the start time is field 22.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QString();
    // simplified() takes off the space after the ')'; otherwise the first field would be empty and
    // every index one too low.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr int startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return QString();
    bool ok = false;
    const qulonglong value = fields.at(startTimeIndex).toULongLong(&ok);
    return ok ? QString::number(value) : QString();
}

OSStatus PolkitAuthorizationService::statusForPkcheckResult(const ProcessResult& result)
{
    // The exit code means something only after a normal end.
    if (!result.started || result.crashed || result.timedOut)
        return AuthorizationStatus::internal;
    switch (result.exitCode) {
    case 0:
        return AuthorizationStatus::success;
    case 3:
        return AuthorizationStatus::canceled;
    case 2:
        return AuthorizationStatus::interactionNotAllowed;
    // Unforeseen statuses end here too, so nothing but 0 grants the right.
    default:
        return AuthorizationStatus::denied;
    }
}
