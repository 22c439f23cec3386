#pragma once

#include "Platform/CodeSigning.h"

#include <QHash>
#include <mutex>

// Canned entitlements per bundle path, handed to what a test builds. Bundles not in the map are
// unsigned.
class FakeCodeSigning : public CodeSigning
{
public:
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
