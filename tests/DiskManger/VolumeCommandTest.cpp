#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "RightView/DiskManger/Tool/VolumeCommand.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QStringList kInfoStick{"info", "-plist", "/dev/disk2s1"};

CVolumeMgr engine()
{
    CVolumeMgr::Services services;
    services.diskUtility = DiskUtilStandIn::program();
    return CVolumeMgr(services);
}

VolumeIdentity stick()
{
    return {"disk2s1", "", "STICK", "/Volumes/STICK", "MS-DOS FAT32"};
}

QByteArray fixture(const char* name)
{
    QFile file(DiskUtilStandIn::macFixture() + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(VolumeCommandTest, ACommandRunsOnlyOnTheVolumeItWasChosenFor)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    const QStringList erase{"eraseVolume", "ExFAT", "NEW", "disk2s1"};
    standIn.answer(erase, "Finished erase\n");

    VolumeCommandResult result = runOnVolume(engine(), stick(), {erase}, true);
    EXPECT_EQ(result.check, VolumeCheck::Same);
    EXPECT_TRUE(result.ran);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(standIn.calls(), QList<QStringList>({kInfoStick, erase}));

    // Another disk now answers to disk2s1 (the stick went, another came): nothing is erased.
    const QString other = QString::fromUtf8(fixture("info -plist %dev%disk2s1.out")).replace("STICK", "PHOTOS");
    standIn.answer(kInfoStick, other.toUtf8());
    result = runOnVolume(engine(), stick(), {erase}, true);
    EXPECT_EQ(result.check, VolumeCheck::Changed);
    EXPECT_FALSE(result.ran);

    standIn.forget(kInfoStick);
    EXPECT_EQ(runOnVolume(engine(), stick(), {erase}, true).check, VolumeCheck::Gone);
    EXPECT_EQ(standIn.calls().count(erase), 1);
}

TEST(VolumeCommandTest, NothingDestructiveActsOnTheStartVolume)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    const VolumeIdentity start{"disk1s5", "9F8E0005-1C2B-4D3E-8F90-A1B2C3D4E5F6", "Macintosh HD", "/", "APFS"};
    const QStringList rename{"rename", start.diskUUID, "X"};
    standIn.answer(rename, "");
    EXPECT_EQ(runOnVolume(engine(), start, {rename}, true).check, VolumeCheck::StartVolume);
    // A volume recorded elsewhere that is now mounted at "/" is refused too.
    VolumeIdentity recordedElsewhere = start;
    recordedElsewhere.mountPoint = "/Volumes/Macintosh HD";
    EXPECT_EQ(runOnVolume(engine(), recordedElsewhere, {rename}, true).check, VolumeCheck::StartVolume);
    EXPECT_EQ(standIn.calls().count(rename), 0);
    // Verifying it changes nothing and may run.
    EXPECT_EQ(checkBeforeCommand(engine(), start, false), VolumeCheck::Same);
}
