#include "Platform/PropertyList.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "RightView/DiskManger/Tool/VolumeCommand.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The lookup expected before a command. It is also the key under which the tests replace or
// withdraw the stick's answer, so it has to match the engine's arguments word for word.
const QStringList kInfoStick{"info", "-plist", "/dev/disk2s1"};

CVolumeMgr engine(int queryTimeoutMs = -1)
{
    CVolumeMgr::Services services;
    services.diskUtility = DiskUtilStandIn::program();
    services.queryTimeoutMs = queryTimeoutMs;
    return CVolumeMgr(services);
}

QString fixture(const char* name)
{
    // A file that cannot be opened gives an empty string here, so the trouble shows in the
    // comparisons that use it.
    QFile file(DiskUtilStandIn::macFixture() + "/" + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The stick as the page listed it.
VolumeIdentity stick()
{
    // Goes through the same MakeVolumeInfo as the engine's own dictionaries. An answer that does
    // not parse becomes an empty map, which the first test's comparison with the full identity
    // would catch.
    const std::optional<QVariant> info = PropertyList::parse(fixture("info -plist %dev%disk2s1.out").toUtf8());
    return VolumeIdentity::of(CVolumeMgr::MakeVolumeInfo(info.value_or(QVariant()).toMap()));
}

} // namespace

TEST(VolumeCommandTest, ACommandRunsOnlyOnTheVolumeItWasListedAs)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    const QStringList erase{"eraseVolume", "ExFAT", "NEW", "disk2s1"};
    standIn.answer(erase, "Finished erase\n");
    EXPECT_EQ(stick(), VolumeIdentity({"disk2s1", "", "1234-ABCD", "STICK", "/Volumes/STICK", "MS-DOS FAT32", 15727591424}));

    VolumeCommandResult result = runOnVolume(engine(), stick(), {{erase}});
    EXPECT_EQ(result.check, VolumeCheck::Same);
    EXPECT_TRUE(result.ran);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(standIn.calls(), QList<QStringList>({kInfoStick, erase}));

    // Meanwhile the stick was pulled and another took its identifier: one of the same make, with
    // the same label, type and mount point, but a file system of its own (and four times the
    // size), or only another name. Its free space changing is no change.
    const QString info = fixture("info -plist %dev%disk2s1.out");
    // The swapped answers are edits of the recorded one, so only the replaced values differ.
    // replace() changes every occurrence: turning STICK into PHOTOS also alters the mount point
    // /Volumes/STICK. 62910365696 is 4 × 15727591424.
    const struct {
        const char* what;
        QString answer;
        VolumeCheck check;
    } swaps[] = {
        {"another file system", QString(info).replace("1234-ABCD", "5678-EF01").replace("15727591424", "62910365696"),
         VolumeCheck::Changed},
        {"another file system only", QString(info).replace("1234-ABCD", "5678-EF01"), VolumeCheck::Changed},
        {"another size only", QString(info).replace("15727591424", "62910365696"), VolumeCheck::Changed},
        {"another name", QString(info).replace("STICK", "PHOTOS"), VolumeCheck::Changed},
        {"less free space", QString(info).replace("12884901888", "1024"), VolumeCheck::Same},
    };
    for (const auto& c : swaps) {
        standIn.answer(kInfoStick, c.answer.toUtf8());
        EXPECT_EQ(checkVolume(engine(), stick(), true), c.check) << c.what;
    }
    standIn.answer(kInfoStick, swaps[0].answer.toUtf8());
    result = runOnVolume(engine(), stick(), {{erase}});
    EXPECT_EQ(result.check, VolumeCheck::Changed);
    EXPECT_FALSE(result.ran);

    standIn.forget(kInfoStick);
    EXPECT_EQ(runOnVolume(engine(), stick(), {{erase}}).check, VolumeCheck::Gone);
    // The one erase is that of the first run; neither the swapped stick nor the vanished one added
    // another.
    EXPECT_EQ(standIn.calls().count(erase), 1);
}

TEST(VolumeCommandTest, AFailureCarriesWhatTheDiskUtilitySaid)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    const QStringList unmount{"unmount", "disk2s1"};
    standIn.answer(unmount, "", "Volume on disk2s1 failed to unmount: target is busy\n", 1);
    VolumeCommandResult result = runOnVolume(engine(), stick(), {{unmount}});
    EXPECT_TRUE(result.ran);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.failure, "Volume on disk2s1 failed to unmount: target is busy");

    // A disk utility that does not answer in time is stopped, and nothing is done.
    standIn.forget(kInfoStick);
    // Only the first 100 bytes of the answer arrive at first, which is no complete property list,
    // and the 300 ms limit below runs out before the rest.
    standIn.answerInChunks(kInfoStick, {fixture("info -plist %dev%disk2s1.out").toUtf8().left(100)}, 5);
    result = runOnVolume(engine(300), stick(), {{unmount}});
    EXPECT_EQ(result.check, VolumeCheck::NoAnswer);
    // Still the one unmount from the failed run above.
    EXPECT_EQ(standIn.calls().count(unmount), 1);
}

TEST(VolumeCommandTest, NothingThatChangesAVolumeActsOnTheStartVolume)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    const VolumeIdentity start{"disk1s5", "9F8E0005-1C2B-4D3E-8F90-A1B2C3D4E5F6", "", "Macintosh HD", "/", "APFS", 500068036608};
    const QStringList rename{"rename", "disk1s5", "X"};
    standIn.answer(rename, "");
    EXPECT_EQ(runOnVolume(engine(), start, {{rename}}).check, VolumeCheck::StartVolume);
    // A volume recorded elsewhere that is now mounted at "/" is refused too.
    VolumeIdentity recordedElsewhere = start;
    // The recorded mount point no longer gives the start volume away, so the refusal has to come
    // from the fresh answer. It also has to win over Changed, since the mount points differ.
    recordedElsewhere.mountPoint = "/Volumes/Macintosh HD";
    EXPECT_EQ(runOnVolume(engine(), recordedElsewhere, {{rename}}).check, VolumeCheck::StartVolume);
    EXPECT_EQ(standIn.calls().count(rename), 0);
    // Mounting changes nothing.
    EXPECT_EQ(checkVolume(engine(), start, false), VolumeCheck::Same);
}
