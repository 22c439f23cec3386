/*
 * Checks how mounted volumes become display records: kind number, name, sizes in bytes and as
 * text, and the eject and start volume flags. FakeMountedVolumes takes the platform's place, so
 * the enumeration tests set up volume values, hand them to a KwDiskVolums and read the records
 * back. GatedVolumes adds a lock and a gate to the fake, which lets one test hold an enumeration
 * midway while a second one starts on another thread. The last test skips enumeration and passes
 * volumes straight to the kind probes.
 */
#include "Public/KwDiskVolums.h"
#include "support/FakeMountedVolumes.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

MountedVolume volume(const QString& path, quint64 total, quint64 available)
{
    return FakeMountedVolumes::volume(path, total, available);
}

// The result points into the caller's list, so it is valid only while that list lives unchanged. A
// temporary list is fine as long as the pointer is just compared with nullptr in the same
// statement.
const KwVolumDetail* recordAt(const QList<KwVolumDetail>& records, const QString& path)
{
    for (const KwVolumDetail& record : records)
        if (record.volRootDir() == path)
            return &record;
    return nullptr;
}

} // namespace

TEST(KwDiskVolums, StartVolumeOnly)
{
    MountedVolume start = volume("/", 500107862016ULL, 0);
    FakeMountedVolumes fake({start});
    KwDiskVolums list(fake);
    const QList<KwVolumDetail> records = list.allDiskVolums();
    ASSERT_EQ(records.size(), 1);
    const KwVolumDetail& record = records.first();
    EXPECT_EQ(record.volRootDir(), QStringLiteral("/"));
    EXPECT_EQ(record.volumeName(), QStringLiteral("/"));
    EXPECT_TRUE(record.bIsDefaultVol());
    EXPECT_EQ(record.volType(), 1u);
    EXPECT_EQ(record.nTotalSize(), 500107862016ULL);
    // Units step by 1024: 500107862016 / 1024^3 gives 465.76.
    EXPECT_EQ(record.totalSpace(), QStringLiteral("465.76 GB"));
    EXPECT_EQ(record.nFreeSize(), 0u);
    EXPECT_EQ(record.freeSpace(), QStringLiteral("0.00 KB"));
    EXPECT_FALSE(record.bCanEject());
    EXPECT_EQ(record.volIcon(), QStringLiteral("/"));
}

TEST(KwDiskVolums, RecordsFollowTheVolumesKind)
{
    MountedVolume stick = volume("/Volumes/USB Stick", 16000000000ULL, 1572864);
    stick.removable = true;
    // Removable and not internal gives kind 2, while the removable internal card slot below gives
    // kind 3. The share repeats the stick's three flags, so automounted has to win over them to
    // give kind 4.
    stick.internal = false;
    stick.ejectable = true;
    stick.label = QStringLiteral("STICK");
    MountedVolume cardSlot = volume("/Volumes/Card", 1, 1);
    cardSlot.removable = true;
    cardSlot.internal = true;
    MountedVolume share = volume("/Volumes/share/", 1, 1);
    share.automounted = true; // whatever its other values
    share.removable = true;
    share.internal = false;
    share.ejectable = true;
    MountedVolume unreadable = volume("/Volumes/Dead", 1, 1);
    unreadable.valuesRead = false;
    // The braced list copies the volumes, so their fields must be set before this point; later
    // changes would not reach the fake.
    FakeMountedVolumes fake({stick, unreadable, cardSlot, share});

    const QList<KwVolumDetail> records = KwDiskVolums(fake).allDiskVolums();
    ASSERT_EQ(records.size(), 3); // the unreadable one is left out, the order is kept
    EXPECT_EQ(records.at(0).volRootDir(), stick.path);
    EXPECT_EQ(records.at(0).volType(), 2u);
    EXPECT_EQ(records.at(0).volumeName(), QStringLiteral("STICK"));
    EXPECT_EQ(records.at(0).freeSpace(), QStringLiteral("1.50 MB"));
    EXPECT_TRUE(records.at(0).bCanEject());
    EXPECT_FALSE(records.at(0).bIsDefaultVol());
    EXPECT_EQ(records.at(1).volType(), 3u);
    // No label is set for this volume, so the name is the last part of its path. The share also
    // shows that a trailing slash does not lead to an empty name.
    EXPECT_EQ(records.at(1).volumeName(), QStringLiteral("Card"));
    EXPECT_EQ(records.at(2).volType(), 4u);
    EXPECT_EQ(records.at(2).volumeName(), QStringLiteral("share"));
}

TEST(KwDiskVolums, EachEnumerationStartsAfresh)
{
    FakeMountedVolumes fake({volume("/", 10, 5), volume("/Volumes/A", 10, 5)});
    KwDiskVolums list(fake);
    ASSERT_NE(recordAt(list.allDiskVolums(), "/Volumes/A"), nullptr);
    fake.setVolumes({volume("/", 10, 5), volume("/Volumes/B", 10, 5)});
    const QList<KwVolumDetail> records = list.allDiskVolums();
    ASSERT_EQ(records.size(), 2);
    EXPECT_NE(recordAt(records, "/Volumes/B"), nullptr);
    EXPECT_EQ(recordAt(records, "/Volumes/A"), nullptr);
    // Holds the latest enumeration alone: adding to the earlier result would give more than two
    // entries.
    EXPECT_EQ(list.volumesArr().size(), 2);
}

namespace {

// Holds every enumeration inside the platform call until released.
class GatedVolumes : public FakeMountedVolumes
{
public:
    using FakeMountedVolumes::FakeMountedVolumes;

    QList<MountedVolume> mountedVolumes() override
    {
        // The wait gives up the mutex while the gate is shut, so waitForCalls, calls and open can
        // take it meanwhile. The call is counted before the wait; counted afterwards, waitForCalls
        // would block until the gate opens.
        std::unique_lock lock(m_mutex);
        ++m_calls;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        return FakeMountedVolumes::mountedVolumes();
    }
    void waitForCalls(int calls)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_calls >= calls; });
    }
    int calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_calls = 0;
    // Stays true once set, so calls that arrive after open pass straight through.
    bool m_open = false;
};

} // namespace

TEST(KwDiskVolums, ASecondEnumerationWaitsForTheRunningOne)
{
    GatedVolumes gate({volume("/", 10, 5), volume("/Volumes/Backup", 10, 5)});
    // Atomic because the main thread reads it while the second thread may write it. The counts can
    // be plain, since they are read only after the joins.
    std::atomic<bool> secondDone{false};
    qsizetype firstCount = -1;
    qsizetype secondCount = -1;

    // Each thread makes its own KwDiskVolums, so the waiting has to work across objects.
    std::thread first([&] { firstCount = KwDiskVolums(gate).allDiskVolums().size(); });
    // Without this the second thread might enumerate first.
    gate.waitForCalls(1);
    std::thread second([&] {
        secondCount = KwDiskVolums(gate).allDiskVolums().size();
        secondDone = true;
    });
    // While the first enumeration runs, the second neither returns nor reaches the platform.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // EXPECT and not ASSERT: leaving the function here would destroy joinable threads, which ends
    // the program.
    EXPECT_FALSE(secondDone.load());
    EXPECT_EQ(gate.calls(), 1);

    gate.open();
    first.join();
    second.join();
    EXPECT_EQ(gate.calls(), 2);
    EXPECT_EQ(firstCount, 2);
    EXPECT_EQ(secondCount, 2);
}

TEST(KwDiskVolums, ProbesOfTheVolumesKind)
{
    MountedVolume plain;
    MountedVolume network;
    network.network = true;
    MountedVolume optical;
    optical.opticalMedia = true;
    optical.removable = true;
    MountedVolume usb;
    usb.externalBus = true;
    usb.removable = true;
    MountedVolume removable;
    removable.removable = true;
    removable.ejectable = true;

    const struct {
        const MountedVolume* volume;
        quint64 type;
        bool eject;
        bool optical;
    } cases[] = {
        {&plain, 1, false, false},    {&network, 4, true, false}, {&optical, 3, false, true},
        {&usb, 2, true, false},       {&removable, 5, true, false},
    };
    FakeMountedVolumes none;
    KwDiskVolums list(none);
    // The rows show which flag wins: optical is removable yet gets 3 and no eject, and usb is
    // removable yet gets 2, not 5.
    for (const auto& c : cases) {
        EXPECT_EQ(list.getVolumeType(*c.volume), c.type);
        EXPECT_EQ(KwDiskVolums::getVolEjectFlag(*c.volume), c.eject) << c.type;
        EXPECT_EQ(list.volCDorDVD(*c.volume), c.optical) << c.type;
        // Reads back the answer of the volCDorDVD call just above, so the order matters. The usb
        // row after the optical one shows that a true answer does not stick.
        EXPECT_EQ(list.bVolIsCDorDVD(), c.optical) << c.type;
    }
}
