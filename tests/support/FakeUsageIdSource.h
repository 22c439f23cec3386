#pragma once

#include "Platform/UsageIdSource.h"

// A given platform UUID, or none. Installed as the shared source while the object lives.
class FakeUsageIdSource : public UsageIdSource
{
public:
    explicit FakeUsageIdSource(std::optional<QString> uuid) : m_uuid(std::move(uuid)) { UsageIdSource::setShared(this); }
    ~FakeUsageIdSource() override { UsageIdSource::setShared(nullptr); }

    std::optional<QString> platformUUID() override { return m_uuid; }

private:
    std::optional<QString> m_uuid;
};
