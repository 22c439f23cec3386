/*
 * Checks how mounted volumes are announced, at three levels. Two parsed mount tables are compared
 * directly; a source reading a table file written by the test is told when to look again; and a
 * source on the kernel's own table has to notice a real mount through the event loop. Observers
 * add texts to a list called heard, so the checks cover the order and number of the announcements
 * as well as their content.
 */
#include "Platform/VolumeEventSource.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

namespace {

const QByteArray kBase = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                         "27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                         "40 27 0:35 / /run/user/1000 rw - tmpfs tmpfs rw\n";
const QByteArray kStick = "61 27 8:17 / /media/demo/STICK rw,nosuid - vfat /dev/sdb1 rw\n";
// Keeps mount ID 61 and differs from kStick only in its options, which makes it a remount.
const QByteArray kStickReadOnly = "61 27 8:17 / /media/demo/STICK ro,nosuid - vfat /dev/sdb1 ro\n";
// Differs from kStick only in its mount ID, 62 for 61. That alone tells a new mount on the same
// path from the old one.
const QByteArray kStickAgain = "62 27 8:17 / /media/demo/STICK rw,nosuid - vfat /dev/sdb1 rw\n";
// The table writes a space in a path as the octal escape \040, so this mount point is
// "/media/demo/My Backup".
const QByteArray kBackup = "63 27 8:33 / /media/demo/My\\040Backup rw - ext4 /dev/sdc1 rw\n";
const QByteArray kScratch = "64 27 0:50 / /tmp/scratch rw - tmpfs tmpfs rw\n";

// Joins the changes in the order they were found, so comparing the text also checks the order. No
// changes give an empty text.
QString describe(const QList<VolumeMountChange>& changes)
{
    QStringList texts;
    for (const VolumeMountChange& change : changes)
        texts.append((change.mounted ? "mount " : "unmount ") + change.mountPoint);
    return texts.join(", ");
}

} // namespace

TEST(VolumeEventSourceTest, OneChangePerVolumeThatCameOrWent)
{
    // Where a mount replaces another on the same path, the unmount has to come first: an observer
    // handling them in the other order would end up believing the volume is gone.
    const struct {
        const char* label;
        QByteArray before;
        QByteArray after;
        const char* changes;
    } cases[] = {
        {"a stick is mounted", kBase, kBase + kStick, "mount /media/demo/STICK"},
        {"it is unmounted", kBase + kStick, kBase, "unmount /media/demo/STICK"},
        {"a remount with new options is no mount", kBase + kStick, kBase + kStickReadOnly, ""},
        {"a memory file system is no volume", kBase, kBase + kScratch, ""},
        {"a new mount on the same path is an unmount and a mount", kBase + kStick, kBase + kStickAgain,
         "unmount /media/demo/STICK, mount /media/demo/STICK"},
        {"two at once, escapes decoded", kBase, kBase + kStick + kBackup,
         "mount /media/demo/STICK, mount /media/demo/My Backup"},
        {"nothing changed", kBase + kStick, kBase + kStick, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(mountTableChanges(parseMountInfo(c.before), parseMountInfo(c.after))),
                  QString::fromLatin1(c.changes))
            << c.label;
}

TEST(VolumeEventSourceTest, TheLinuxSourceAnnouncesWhatChangedSinceItsLastReading)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("mountinfo");
    // The file is closed when the lambda returns, so the text is complete on disk before the next
    // checkNow() reads it. A failing ASSERT leaves only the lambda, not the test.
    const auto writeTable = [&](const QByteArray& text) {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    writeTable(kBase + kStick);
    LinuxVolumeEventSource source(table);
    QStringList heard;
    const int token = source.addObserver(
        [&](const QVariantMap& info) { heard.append("mount " + info.value("NSDevicePath").toString()); },
        [&](const QVariantMap& info) { heard.append("unmount " + info.value("NSDevicePath").toString()); });
    ASSERT_NE(token, 0);

    // What was mounted before the first observer is no news.
    source.checkNow();
    EXPECT_TRUE(heard.isEmpty());

    // Two things change at once: the stick's options and the new backup volume. Only the second is
    // announced.
    writeTable(kBase + kStickReadOnly + kBackup);
    source.checkNow();
    EXPECT_EQ(heard, QStringList({"mount /media/demo/My Backup"}));

    // Both volumes vanish in one reading, and each gets its own unmount, in the order the previous
    // table listed them.
    writeTable(kBase);
    source.checkNow();
    EXPECT_EQ(heard, QStringList({"mount /media/demo/My Backup", "unmount /media/demo/STICK",
                                  "unmount /media/demo/My Backup"}));

    // The stick comes back after the observer has gone, so the list must stay at its three
    // entries.
    source.removeObserver(token);
    writeTable(kBase + kStick);
    source.checkNow();
    EXPECT_EQ(heard.size(), 3);
}

// A real mount, made in a mount namespace of the test's own (so nothing outside it sees the mount):
// the kernel's change flag on the mount table wakes the source up. Needs the right to make mounts.
TEST(VolumeEventSourceTest, TheKernelsNoticeOfARealMountIsHeard)
{
    // A new namespace starts with the propagation settings of the old one, so where "/" is shared,
    // mounts would still spread outside. Making the whole tree private stops that.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of the test's own";
    // In the build folder because the temporary folder is often a memory file system, whose mounts
    // are not announced as volumes.
    QTemporaryDir dir(POMVEX_BINARY_DIR "/volume-event-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath("from");
    const QString to = dir.filePath("to");
    ASSERT_TRUE(QDir().mkpath(from) && QDir().mkpath(to));

    LinuxVolumeEventSource source;
    QStringList heard;
    const int token = source.addObserver(
        [&](const QVariantMap& info) { heard.append("mount " + info.value("NSDevicePath").toString()); },
        [&](const QVariantMap& info) { heard.append("unmount " + info.value("NSDevicePath").toString()); });
    ASSERT_NE(token, 0);
    // Runs the event loop until heard holds the given number of entries or the time is up. The
    // number is the total since the test began, not the count of new ones, hence 1 after the mount
    // and 2 after the unmount.
    const auto serveEvents = [&](qsizetype until, int waitMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (heard.size() < until && timer.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    // A bind mount needs no device of its own: the folder appears at a second place, and its table
    // entry carries the file system type and source of the disk below.
    ASSERT_EQ(::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr, MS_BIND,
                      nullptr),
              0);
    QFile table("/proc/self/mountinfo");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // If that disk's type does not count as a volume, no announcement can be expected. The mount
    // is undone before skipping so that the temporary folder can be removed.
    for (const MountInfoEntry& entry : parseMountInfo(table.readAll()))
        if (entry.mountPoint == to && !isUserVisibleFileSystem(entry.fsType, entry.source)) {
            ::umount2(QFile::encodeName(to).constData(), 0);
            GTEST_SKIP() << "the build folder is on no disk: " << entry.fsType.toStdString();
        }
    serveEvents(1);
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(to).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
              0);
    // The second entry is not due yet, so this waits out the full 500 ms; an announcement of the
    // remount would appear as a surplus entry in the final comparison.
    serveEvents(2, 500); // a remount is no news: nothing comes within the wait
    ASSERT_EQ(::umount2(QFile::encodeName(to).constData(), 0), 0);
    serveEvents(2);

    EXPECT_EQ(heard, QStringList({"mount " + to, "unmount " + to}));
    source.removeObserver(token);
}
