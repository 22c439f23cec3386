#include "Public/AppServices.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// The disk manager's engine, as the program builds it, on the Mac's disk utility.
TEST(DiskVolumes, TheMacListsItsStartVolumeAndTheBackupDisk)
{
    CVolumeMgr::Services services = CVolumeMgr::Services::from(AppServices());
    services.scheduleAfter = nullptr; // the flag clears as the enumeration returns

    const std::optional<QList<QVariantMap>> volumes = CVolumeMgr(services).enumDiskVolumesInfo();

    ASSERT_TRUE(volumes.has_value());
    QStringList rows;
    for (const QVariantMap& volume : *volumes)
        rows.append(QStringList{volume.value("volumeName").toString(), volume.value("volumePath").toString(),
                                volume.value("MountPoint").toString(), volume.value("volumeFreeSize").toString(),
                                volume.value("volumeTotalSize").toString()}
                        .join(" | "));
    EXPECT_EQ(rows, QStringList({"Macintosh HD | disk1s1 | / | 290.89 GB | 465.72 GB",
                                 "Backup | disk2s1 | /Volumes/Backup | 372.53 GB | 931.32 GB"}));
}
