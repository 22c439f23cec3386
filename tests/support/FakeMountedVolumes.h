#pragma once

#include "Platform/MountedVolumes.h"

// A canned volume list, installed as the shared one while the object lives.
class FakeMountedVolumes : public MountedVolumes
{
public:
    explicit FakeMountedVolumes(QList<MountedVolume> volumes = {}) : m_volumes(std::move(volumes))
    {
        MountedVolumes::setShared(this);
    }
    ~FakeMountedVolumes() override { MountedVolumes::setShared(nullptr); }

    void setVolumes(QList<MountedVolume> volumes) { m_volumes = std::move(volumes); }

    QStringList mountedVolumePaths() override
    {
        QStringList paths;
        for (const MountedVolume& volume : m_volumes)
            paths.append(volume.path);
        return paths;
    }
    QList<MountedVolume> mountedVolumes() override { return m_volumes; }

    static MountedVolume volume(const QString& path, quint64 total = 0, quint64 available = 0)
    {
        MountedVolume v;
        v.path = path;
        v.valuesRead = true;
        v.totalBytes = total;
        v.availableBytes = available;
        return v;
    }

private:
    QList<MountedVolume> m_volumes;
};
