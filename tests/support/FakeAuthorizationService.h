/*
 * Hands out ascending numbers as references and tracks the last number given and how many are
 * live. A reference can be turned into a fixed-length byte form and back, which yields the same
 * number and leaves the live count alone. One mutex guards the counters, the request log and the
 * use of the scripted statuses; a test fills the two public fields directly, so it sets them
 * before other threads call in.
 */
#pragma once

#include "Platform/AuthorizationService.h"
#include "Platform/Dispatch.h"

#include <QList>
#include <QString>
#include <cstring>
#include <mutex>

// Authorization with scripted statuses. copyRights answers the scripted statuses in order (then
// success) and records the right, the flags and whether it ran on the main thread.
class FakeAuthorizationService : public AuthorizationService
{
public:
    struct RightsRequest {
        AuthorizationRef ref;
        QString right;
        quint32 flags;
        bool onMainThread;
    };

    OSStatus createStatus = AuthorizationStatus::success;
    QList<OSStatus> rightsStatuses;

    OSStatus create(AuthorizationRef* ref) override
    {
        std::lock_guard lock(m_mutex);
        // A scripted failure leaves *ref and the live count as they were.
        if (createStatus != AuthorizationStatus::success)
            return createStatus;
        *ref = ++m_lastRef;
        ++m_live;
        return AuthorizationStatus::success;
    }
    OSStatus copyRights(AuthorizationRef ref, const QString& right, quint32 flags) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.append({ref, right, flags, isMainThread()});
        // With two statuses scripted, the third call gets success.
        return rightsStatuses.isEmpty() ? AuthorizationStatus::success : rightsStatuses.takeFirst();
    }
    OSStatus free(AuthorizationRef, quint32) override
    {
        std::lock_guard lock(m_mutex);
        // Counts calls, whichever reference is passed: two creates and one free leave 1.
        --m_live;
        return AuthorizationStatus::success;
    }
    OSStatus makeExternalForm(AuthorizationRef ref, QByteArray* form) override
    {
        *form = QByteArray(externalFormLength, '\0');
        // The number's own bytes overwrite the first zeros, so the length stays
        // externalFormLength, which createFromExternalForm checks.
        form->replace(0, int(sizeof ref), QByteArray(reinterpret_cast<const char*>(&ref), int(sizeof ref)));
        return AuthorizationStatus::success;
    }
    OSStatus createFromExternalForm(const QByteArray& form, AuthorizationRef* ref) override
    {
        if (form.size() != externalFormLength)
            return AuthorizationStatus::invalidRef;
        memcpy(ref, form.constData(), sizeof *ref);
        return AuthorizationStatus::success;
    }

    QList<RightsRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int liveReferences() const
    {
        std::lock_guard lock(m_mutex);
        return m_live;
    }

private:
    mutable std::mutex m_mutex;
    QList<RightsRequest> m_requests;
    AuthorizationRef m_lastRef = 0;
    int m_live = 0;
};
