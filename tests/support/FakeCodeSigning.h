#pragma once

#include "Platform/CodeSigning.h"

#include <QHash>
#include <mutex>

// Canned entitlements per bundle path, installed as the shared code-signing service while the
// object lives. Bundles not in the map are unsigned.
class FakeCodeSigning : public CodeSigning
{
public:
    FakeCodeSigning() { CodeSigning::setShared(this); }
    ~FakeCodeSigning() override { CodeSigning::setShared(nullptr); }

    void setEntitlements(const QString& bundlePath, const QVariantMap& entitlements)
    {
        std::lock_guard lock(m_mutex);
        m_entitlements.insert(bundlePath, entitlements);
    }

    std::optional<QVariantMap> entitlements(const QString& bundlePath) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entitlements.constFind(bundlePath);
        if (found == m_entitlements.cend())
            return std::nullopt;
        return *found;
    }

private:
    std::mutex m_mutex;
    QHash<QString, QVariantMap> m_entitlements;
};
