#include "Platform/PropertyList.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "RightView/DiskManger/Tool/VolumeObj.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The record of the volume dictionary the engine makes from one information answer of the Mac.
VolumeObj recordOf(const char* identifier)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(
        DiskUtilStandIn::macFixture() + "/info -plist %dev%" + QLatin1String(identifier) + ".out");
    EXPECT_TRUE(info.has_value());
    return volumeObjFromVolumeInfo(CVolumeMgr::MakeVolumeInfo(info.value_or(QVariantMap())));
}

} // namespace

TEST(VolumeObjTest, ARecordTakesTheVolumesDictionary)
{
    const VolumeObj start = recordOf("disk1s5");
    EXPECT_EQ(start.volumeName(), "Macintosh HD");
    EXPECT_EQ(start.volumePath(), "disk1s5");
    EXPECT_EQ(start.volumeMountPoint(), "/");
    EXPECT_EQ(start.volumeTotalSize(), "465.72 GB");
    EXPECT_EQ(start.volumeFreeSize(), "290.89 GB");
    EXPECT_EQ(start.volumeTotalSizeNum(), 500068036608);
    EXPECT_EQ(start.volumeFreeSizeNum(), 312345678848);
    EXPECT_EQ(start.BusProtocol(), "PCI-Express");
    EXPECT_EQ(start.diskType(), "APFS");
    EXPECT_EQ(start.diskUUID(), "9F8E0005-1C2B-4D3E-8F90-A1B2C3D4E5F6");
    EXPECT_EQ(start.volRootDir(), "/dev/disk1s5");
    EXPECT_EQ(start.parentWholeDisk(), "disk1");
    EXPECT_TRUE(start.isWritable());
    EXPECT_FALSE(start.bCanEject());
    // What the scan does not fill stays empty.
    EXPECT_TRUE(start.volumeType().isEmpty());
    EXPECT_TRUE(start.diskId().isEmpty());
    EXPECT_EQ(start.volumeNum(), 0);
}

TEST(VolumeObjTest, WhatTheDictionaryLacksStaysEmptyOrFalse)
{
    // The FAT32 stick has no partition UUID.
    const VolumeObj stick = recordOf("disk2s1");
    EXPECT_TRUE(stick.diskUUID().isEmpty());
    EXPECT_TRUE(stick.bCanEject());

    // A volume whose information says nothing of ejecting is internal.
    const VolumeObj bare = volumeObjFromVolumeInfo(CVolumeMgr::MakeVolumeInfo({{"DeviceIdentifier", "disk6s1"}}));
    EXPECT_FALSE(bare.bCanEject());
    EXPECT_FALSE(bare.isWritable());
    EXPECT_EQ(bare.volumeName(), "Untitled");
    EXPECT_TRUE(bare.volumeMountPoint().isEmpty());
    EXPECT_EQ(bare.volumeTotalSizeNum(), 0);
    EXPECT_EQ(bare.volumeFreeSize(), "0 byte");
}
