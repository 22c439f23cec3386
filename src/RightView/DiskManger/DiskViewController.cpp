#include "RightView/DiskManger/DiskViewController.h"

#include "LeftView/PageIds.h"
#include "Platform/Dispatch.h"
#include "Platform/MountedVolumes.h"
#include "Public/CommUti.h"
#include "Public/KwDiskVolums.h"

namespace {

// One scan start every 2 s at most, for every disk page of the process. Main thread only.
bool scanStartFlag = false;
constexpr int kScanStartIntervalMs = 2000;

} // namespace

DiskViewController::DiskViewController(const AppServices& app) : m_volumes(app.volumes)
{
    m_lifeToken.deliverOnMain([this] { getallVolumes(); });
}

DiskViewController::~DiskViewController() = default;

int DiskViewController::getViewID() { return PageId::Disk; }

bool DiskViewController::isCanClick() { return m_isCanClick; }

void DiskViewController::changeBeginValue() { scanStartFlag = false; }

void DiskViewController::getallVolumes()
{
    if (!isMainThread()) {
        m_lifeToken.deliverOnMain([this] { startScanOnMain(); });
        return;
    }
    startScanOnMain();
}

void DiskViewController::startScanOnMain()
{
    if (m_isScanV || scanStartFlag)
        return;
    scanStartFlag = true;
    dispatchAfter(kScanStartIntervalMs, [] { changeBeginValue(); });

    m_isCanClick = true;
    m_isScanV = true;
    m_selectVolume.reset();
    m_allVolumeArr = VolumeList();

    m_lifeToken.runInBackground([volumes = m_volumes] { return enumerateVolumes(*volumes); }, [this](VolumeList found) {
        m_allVolumeArr = std::move(found);
        m_isScanV = false;
    });
}

DiskViewController::VolumeList DiskViewController::enumerateVolumes(KwDiskVolums& list)
{
    VolumeList volumes;
    const QList<MountedVolume> mounted = list.mountedVolumes();
    for (const MountedVolume& volume : mounted) {
        auto record = std::make_shared<VolumeObj>();
        record->setVolumeName(volume.label.isEmpty() ? QStringLiteral("Untitled") : volume.label);
        record->setVolumeMountPoint(volume.path);
        record->setVolumePath(volume.device);
        record->setVolRootDir(volume.device);
        record->setDiskType(volume.fsType);
        record->setBCanEject(volume.ejectable);
        record->setIsWritable(!volume.options.split(QLatin1Char(',')).contains(QStringLiteral("ro")));
        if (volume.valuesRead) {
            record->setVolumeTotalSizeNum(qint64(volume.totalBytes));
            record->setVolumeFreeSizeNum(qint64(volume.availableBytes));
            record->setVolumeTotalSize(CommUti::longlongConvertVolSpace(qint64(volume.totalBytes)));
            record->setVolumeFreeSize(CommUti::longlongConvertVolSpace(qint64(volume.availableBytes)));
        }
        volumes.append(record);
    }
    return volumes;
}
