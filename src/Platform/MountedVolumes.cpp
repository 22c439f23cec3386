#include "Platform/MountedVolumes.h"

// The Linux backend (mountinfo, statvfs, sysfs) is being written; until then the shared list is
// the installed one or empty.
#include <atomic>

namespace {
std::atomic<MountedVolumes*> installedVolumes{nullptr};

class EmptyVolumes : public MountedVolumes
{
public:
    QStringList mountedVolumePaths() override { return {}; }
    QList<MountedVolume> mountedVolumes() override { return {}; }
};
}

MountedVolumes& MountedVolumes::shared()
{
    if (MountedVolumes* installed = installedVolumes.load())
        return *installed;
    static EmptyVolumes empty;
    return empty;
}

void MountedVolumes::setShared(MountedVolumes* volumes) { installedVolumes.store(volumes); }

QList<MountInfoEntry> parseMountInfo(const QByteArray&) { return {}; }

bool isUserVisibleFileSystem(const QString&, const QString&) { return false; }
