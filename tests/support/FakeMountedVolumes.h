/*
 * Serves one stored list in two shapes, whole entries or just their paths, both in the same order.
 * It has no lock, so setVolumes must not overlap a query on another thread.
 */
#pragma once

#include "Platform/MountedVolumes.h"

// A canned volume list, handed to what a test builds.
class FakeMountedVolumes : public MountedVolumes
{
public:
    explicit FakeMountedVolumes(QList<MountedVolume> volumes = {}) : m_volumes(std::move(volumes)) {}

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
        // Marks the sizes as read, so the default 0 stands for a real zero.
        v.valuesRead = true;
        v.totalBytes = total;
        v.availableBytes = available;
        return v;
    }

private:
    QList<MountedVolume> m_volumes;
};
