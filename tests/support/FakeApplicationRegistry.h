#pragma once

#include "Platform/ApplicationRegistry.h"

#include <QHash>
#include <mutex>

// A canned application registry, handed to what a test builds. Identifiers
// not in the map answer the default application ("" unless set).
class FakeApplicationRegistry : public ApplicationRegistry
{
public:
    explicit FakeApplicationRegistry(QHash<QString, QString> applications = {}) : m_applications(std::move(applications)) {}

    void setApplication(const QString& identifier, const QString& path)
    {
        std::lock_guard lock(m_mutex);
        m_applications.insert(identifier, path);
    }
    void setDefaultApplication(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        m_default = path;
    }

    QString applicationForBundleIdentifier(const QString& identifier) override
    {
        std::lock_guard lock(m_mutex);
        return m_applications.value(identifier, m_default);
    }
    void reload() override {}

private:
    std::mutex m_mutex;
    QHash<QString, QString> m_applications;
    QString m_default;
};
