#pragma once

#include "Platform/UsageIdSource.h"

// A given platform UUID, or none (setUuid changes it). A test hands it to what it builds.
class FakeUsageIdSource : public UsageIdSource
{
public:
    explicit FakeUsageIdSource(std::optional<QString> uuid) : m_uuid(std::move(uuid)) {}

    void setUuid(std::optional<QString> uuid) { m_uuid = std::move(uuid); }

    std::optional<QString> platformUUID() override { return m_uuid; }

private:
    std::optional<QString> m_uuid;
};
