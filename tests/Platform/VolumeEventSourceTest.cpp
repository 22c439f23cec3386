#include "Platform/VolumeEventSource.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kBase = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                         "27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                         "40 27 0:35 / /run/user/1000 rw - tmpfs tmpfs rw\n";
const QByteArray kStick = "61 27 8:17 / /media/demo/STICK rw,nosuid - vfat /dev/sdb1 rw\n";
const QByteArray kStickReadOnly = "61 27 8:17 / /media/demo/STICK ro,nosuid - vfat /dev/sdb1 ro\n";
const QByteArray kStickAgain = "62 27 8:17 / /media/demo/STICK rw,nosuid - vfat /dev/sdb1 rw\n";
const QByteArray kBackup = "63 27 8:33 / /media/demo/My\\040Backup rw - ext4 /dev/sdc1 rw\n";
const QByteArray kScratch = "64 27 0:50 / /tmp/scratch rw - tmpfs tmpfs rw\n";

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

    writeTable(kBase + kStickReadOnly + kBackup);
    source.checkNow();
    EXPECT_EQ(heard, QStringList({"mount /media/demo/My Backup"}));

    writeTable(kBase);
    source.checkNow();
    EXPECT_EQ(heard, QStringList({"mount /media/demo/My Backup", "unmount /media/demo/STICK",
                                  "unmount /media/demo/My Backup"}));

    source.removeObserver(token);
    writeTable(kBase + kStick);
    source.checkNow();
    EXPECT_EQ(heard.size(), 3);
}
