// The disk page over the program's own disk utility, on machines laid out unlike this one (a start
// volume the mount table calls "/dev/root", a btrfs start volume on one device or two, boot
// partitions, two disks sharing a partition UUID, shares whose servers stopped answering), with a
// stand-in of the system's disk service.

#include "DiskPage/DiskRowButton.h"
#include "support/DiskMachine.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/UDisksStandIn.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>

namespace {

BlockDevice withFileSystem(BlockDevice device, const char* fsType, const char* label, const char* uuid = "")
{
    // The device was passed by value, so the caller's description is untouched and the changed
    // copy is returned.
    device.fsType = QLatin1String(fsType);
    device.label = QLatin1String(label);
    device.fsUuid = QLatin1String(uuid);
    return device;
}

// A laptop: its start disk (the EFI system partition at /boot/efi, "Debian" at "/"), a FAT32 stick
// formatted whole (no partition table, no partition UUID) and a network share and a FUSE file
// system mounted too.
QList<BlockDevice> laptopDisks()
{
    // The order matters to the tests: the first three entries are the start disk with its
    // partitions, which one test takes with mid(0, 3), and the stick is entry 3, which another
    // test alters in place.
    BlockDevice disk = DiskMachine::device("nvme0n1", "nvme0n1", "259:0", 512110190592, "PCI-Express");
    disk.partTableType = "gpt";
    BlockDevice esp = withFileSystem(DiskMachine::device("nvme0n1p1", "nvme0n1", "259:1", 536870912, "PCI-Express"),
                                     "vfat", "");
    esp.partEntryType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
    BlockDevice root = withFileSystem(DiskMachine::device("nvme0n1p2", "nvme0n1", "259:2", 511571000000, "PCI-Express"),
                                      "ext4", "Debian", "0b4f6a2e-5c1d-4e8f-9a7b-3c2d1e0f9a8b");
    // Name and whole disk are both sdb, so the file system lies on the disk itself and the
    // service's calls name sdb, not sdb1.
    BlockDevice stick = withFileSystem(DiskMachine::device("sdb", "sdb", "8:16", 15728640000, "USB"), "vfat", "STICK",
                                       "1234-ABCD");
    stick.fsVersion = "FAT32";
    return {disk, esp, root, stick};
}

// The third field is the device number that ties a line to a disk, such as 8:16 for the stick. The
// share and the FUSE file system carry 0:50 and 0:51, which belong to none of the disks. After the
// dash come type, source and options.
const QByteArray kLaptopMounts = "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                                 "31 22 259:1 / /boot/efi rw,relatime shared:8 - vfat /dev/nvme0n1p1 rw\n"
                                 "40 22 0:50 / /mnt/nas rw,relatime shared:9 - nfs4 nas:/export rw,hard\n"
                                 "41 22 0:51 / /home/demo/remote rw shared:10 - fuse.sshfs demo@host: rw\n"
                                 "45 22 8:16 / /media/demo/STICK rw,nosuid shared:11 - vfat /dev/sdb rw\n";

class DiskPageOnLinuxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping returns from here and keeps the test body from running, but TearDown still
        // runs, then with no page to destroy.
        if (!udisks.isServing())
            GTEST_SKIP() << "no private D-Bus bus can be started here (dbus-daemon is missing or fails)";
        // Points the system bus at the private one before any page exists, so that the disk
        // utility started for a page inherits the address.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", udisks.address().toUtf8());
        machine.devices = laptopDisks();
        machine.mountTable = kLaptopMounts;
        machine.capacities = {{"/", {502000000000, 300000000000}}, {"/media/demo/STICK", {15720000000, 12884901888}}};
        machine.hanging = {"/mnt/nas", "/home/demo/remote"};
    }
    void TearDown() override
    {
        // The page goes first so that it starts no further work, then tasks still in the pool get
        // up to 30 s to finish, and only then is the bus address taken away from under them.
        page.reset();
        QThreadPool::globalInstance()->waitForDone(30000);
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    // The page on the machine as it is described now; its timers are the test's to run.
    void open()
    {
        // The description has to be written out before the page is made, because the disk utility
        // reads the written machine and not these members.
        machine.write();
        DiskViewController::Services services;
        services.engine.diskUtility = DiskMachine::program();
        services.engine.queryTimeoutMs = 10000;
        services.alerts = &alerts;
        // The delay is dropped and the block only stored, so what the page wants done later
        // happens when a test calls runTimers() and at no other time.
        services.scheduleAfter = [this](int, std::function<void()> block) { scheduled.append(std::move(block)); };
        page = std::make_unique<DiskViewController>(services);
        page->getView()->resize(760, 560);
        ASSERT_TRUE(scanned());
    }
    bool scanned()
    {
        // Having rows is asked for as well, so a page that is idle because its first scan has
        // brought nothing yet does not count as scanned.
        return spinUntil([this] { return !page->scanState().isScanning() && page->rows().rowCount() > 0; });
    }
    void runTimers()
    {
        // The list is emptied before the blocks run. A block that schedules another one thus adds
        // to the fresh list, which waits for the next runTimers(), and the loop's own list stays
        // unchanged.
        const auto blocks = std::exchange(scheduled, {});
        for (const auto& block : blocks)
            block();
    }
    // The row showing the volume of that name.
    int rowOf(const QString& name) const
    {
        // Header rows have no volume and are passed over. The first match wins, so where two
        // volumes share a name a test has to go by row number instead.
        for (int row = 0; row < page->rows().rowCount(); ++row)
            if (page->rows().volumeAt(row) && page->rows().volumeAt(row)->volumeName() == name)
                return row;
        return -1;
    }
    QStringList shownRows() const
    {
        QStringList rows;
        for (int row = 0; row < page->rows().rowCount(); ++row) {
            // A volume gives its name and mount point, as in "Debian /", and a header gives its
            // title, so one list shows both the grouping and the order.
            const auto volume = page->rows().volumeAt(row);
            rows.append(volume ? volume->volumeName() + " " + volume->volumeMountPoint() : page->rows().headerTitle(row));
        }
        return rows;
    }
    DTextImageButton* button(const char* id) const { return rowButton(*page, id); }
    void click(const char* id) { ASSERT_TRUE(clickRowButton(*page, id)) << id; }
    // The disk service's calls that change something (not the reads of a drive's properties).
    QStringList changes() const
    {
        // Works on a copy and keeps the order of what remains, so tests can compare whole
        // sequences such as unmount, check, mount.
        QStringList calls = udisks.calls();
        calls.removeIf([](const QString& call) { return call.startsWith("Get ") || call.startsWith("CanFormat "); });
        return calls;
    }
    // First aid on the selected volume: the window of the run, once the run ended.
    ShowAidViewControllrt* firstAid(bool repair)
    {
        click("firstaid");
        if (!page->fristAidVC())
            return nullptr;
        // True repairs and false only checks; the service then sees a Repair or a Check call.
        repair ? page->fristAidVC()->repaireButAction() : page->fristAidVC()->checkButAction();
        ShowAidViewControllrt* window = page->showAidVC();
        runTimers(); // a second after the window opened
        // The result is not looked at: if the window never completes or was never opened, the
        // caller's expectations on the returned pointer fail.
        spinUntil([&] { return window && window->isComplete(); });
        return window;
    }

    // Members are destroyed in reverse order, so the page would go before the alerts, the stored
    // blocks and the machine it refers to, even without the reset in TearDown.
    UDisksStandIn udisks;
    DiskMachine machine;
    FakeAlertPresenter alerts;
    QList<std::function<void()>> scheduled;
    std::unique_ptr<DiskViewController> page;
};

} // namespace

TEST_F(DiskPageOnLinuxTest, AShareWhoseServerStoppedAnsweringNeverHoldsThePage)
{
    open();
    // The EFI system partition has no row although it is mounted, and neither have the share and
    // the FUSE file system.
    EXPECT_EQ(shownRows(), QStringList({"内部磁盘", "Debian /", "外部磁盘", "STICK /media/demo/STICK"}));
    // Only the volumes of the machine's disks were asked for their capacity.
    for (const QString& asked : machine.asked())
        EXPECT_TRUE(asked == "/" || asked == "/boot/efi" || asked == "/media/demo/STICK") << asked.toStdString();

    ASSERT_TRUE(page->shouldSelectRow(rowOf("STICK")));
    click("mount"); // "卸载"
    // The click returns before the service is called, so the call is waited for. Its record reads
    // method, object and options; the empty braces mean no options, hence no forced unmount.
    ASSERT_TRUE(spinUntil([&] { return changes().contains("Unmount sdb {}"); }));
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(DiskPageOnLinuxTest, TheStartVolumeAndTheBootPartitionOfABoardAreListedAndNeverChanged)
{
    // A board started without an initramfs: "/dev/root" at "/", its boot partition at /boot/firmware.
    BlockDevice card = DiskMachine::device("mmcblk0", "mmcblk0", "179:0", 31914983424, "MMC");
    card.partTableType = "dos";
    BlockDevice boot = withFileSystem(DiskMachine::device("mmcblk0p1", "mmcblk0", "179:1", 536870912, "MMC"), "vfat",
                                      "bootfs", "5DF9-E225");
    boot.fsVersion = "FAT32";
    boot.partEntryType = "0xc";
    const BlockDevice root = withFileSystem(DiskMachine::device("mmcblk0p2", "mmcblk0", "179:2", 31376015360, "MMC"),
                                            "ext4", "rootfs", "3b614a3f-4a65-4480-876a-8a998e01ac9b");
    machine.devices = {card, boot, root};
    // "/dev/root" names no device, so the start volume is recognised by its number: 179:2 is
    // mmcblk0p2.
    machine.mountTable = "22 1 179:2 / / rw,noatime shared:1 - ext4 /dev/root rw\n"
                         "30 22 179:1 / /boot/firmware rw,relatime shared:7 - vfat /dev/mmcblk0p1 rw,fmask=0022\n";
    machine.capacities = {{"/", {31000000000, 20000000000}}, {"/boot/firmware", {534000000, 470000000}}};
    open();
    EXPECT_EQ(shownRows(), QStringList({"内部磁盘", "bootfs /boot/firmware", "rootfs /"}));
    ASSERT_TRUE(page->shouldSelectRow(rowOf("rootfs")));
    EXPECT_EQ(page->cellAt(rowOf("rootfs"))->findChild<QLabel*>("icon")->property("imageName"), "ic_disk_os");
    EXPECT_FALSE(button("format")->isUsable());

    // Renaming the start volume is refused, and says so.
    click("rename");
    ASSERT_NE(page->renameVC(), nullptr);
    page->renameVC()->inputName()->setText("system");
    page->renameVC()->okButtonAction();
    // The refusal comes back asynchronously, and a rescan follows it. Both are waited for, since
    // the selection can only be judged once the list has been rebuilt.
    ASSERT_TRUE(spinUntil([&] { return !alerts.requests().isEmpty(); }));
    EXPECT_EQ(alerts.requests().at(0).messageText, "“rootfs”是启动宗卷，操作未执行。");
    ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }));
    EXPECT_EQ(page->selectVolume()->volumeName(), "rootfs"); // the row stays selected through the rescan

    // The boot partition is offered for erasing, and the disk utility refuses it with its reason.
    ASSERT_TRUE(page->shouldSelectRow(rowOf("bootfs")));
    click("format");
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() != nullptr; }));
    page->makeSureFormatVC()->okButtonAction();
    // Two things are waited for: the dialog has closed, and the page has scheduled a block. That
    // block opens the window with the result, so without runTimers() there would be no
    // formatEndVC() to read.
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() == nullptr && !scheduled.isEmpty(); }));
    runTimers();
    ASSERT_NE(page->formatEndVC(), nullptr);
    // The first line is the page's own; the rest is the disk utility's text, passed on unchanged
    // with the device, the mount point and the refused verb.
    EXPECT_EQ(page->formatEndVC()->message(), "格式化“bootfs”没有成功。\n"
                                              "pomvex-diskutil: mmcblk0p1 holds /boot/firmware of the running system; "
                                              "\"eraseVolume\" is refused");

    // First aid on either says at once why it cannot run there.
    const struct {
        const char* name;
        QStringList rows;
    } aids[] = {
        {"rootfs", {"“rootfs”是启动宗卷，操作未执行。"}},
        {"bootfs",
         {"pomvex-diskutil: mmcblk0p1 holds /boot/firmware of the running system; \"verifyvolume\" is refused",
          "“bootfs”的急救没有成功。"}},
    };
    for (const auto& c : aids) {
        ASSERT_TRUE(page->shouldSelectRow(rowOf(c.name)));
        ShowAidViewControllrt* window = firstAid(false);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->rows(), c.rows) << c.name;
        EXPECT_TRUE(window->hasFailed()) << c.name;
        // A failed run counts as ended, so firstAid() returns, but its bar must not reach the 100
        // that stands for success.
        EXPECT_LT(window->progress(), 100.0f) << c.name;
        window->closeWindow();
    }
    // Covers the whole test: rename, erase and both first aid runs left the disk service without a
    // single changing call.
    EXPECT_EQ(changes(), QStringList());
}

TEST_F(DiskPageOnLinuxTest, ABtrfsStartVolumeIsListedOnEveryDeviceThatCarriesItAndNeverChanged)
{
    // One UUID serves both machines below; they are never described at the same time.
    const char* rootUuid = "9a3c1d52-7b0e-4f3a-8e21-5c6d7e8f9a0b";
    const char* espType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
    // A board whose kernel mounted its btrfs start volume itself: "/dev/root", the subvolumes "@" at
    // "/" and "@home" at "/home" under one anonymous number.
    BlockDevice card = DiskMachine::device("mmcblk0", "mmcblk0", "179:0", 31914983424, "MMC");
    card.partTableType = "dos";
    BlockDevice boot = withFileSystem(DiskMachine::device("mmcblk0p1", "mmcblk0", "179:1", 536870912, "MMC"), "vfat",
                                      "bootfs", "5DF9-E225");
    boot.fsVersion = "FAT32";
    boot.partEntryType = "0xc";
    const BlockDevice cardRoot = withFileSystem(
        DiskMachine::device("mmcblk0p2", "mmcblk0", "179:2", 31376015360, "MMC"), "btrfs", "rootfs", rootUuid);
    // A laptop whose btrfs start volume was grown onto a second internal disk that no mount line names.
    BlockDevice first = DiskMachine::device("sda", "sda", "8:0", 256060514304);
    first.partTableType = "gpt";
    BlockDevice esp = withFileSystem(DiskMachine::device("sda1", "sda", "8:1", 536870912), "vfat", "");
    esp.partEntryType = espType;
    const BlockDevice diskRoot =
        withFileSystem(DiskMachine::device("sda2", "sda", "8:2", 255522586624), "btrfs", "system", rootUuid);
    // Carries the same file system UUID as sda2 although it sits on another disk, which is how the
    // two devices of one btrfs file system look.
    const BlockDevice grown =
        withFileSystem(DiskMachine::device("sdb1", "sdb", "8:17", 1000202788864), "btrfs", "system", rootUuid);
    // The btrfs mount lines have the numbers 0:24 and 0:31, which match no device. The board's
    // source has no node either, and the laptop's names sda2 only, so btrfsDevices is what ties
    // sdb1 to the start volume. "@home" adds no row of its own, and the laptop shows two equal
    // rows, one per device.
    const struct {
        QList<BlockDevice> devices;
        QByteArray mountTable;
        QStringList btrfsDevices;
        QStringList rows;
    } machines[] = {
        {{card, boot, cardRoot},
         "22 1 0:24 /@ / rw,noatime shared:1 - btrfs /dev/root rw,ssd,subvolid=256,subvol=/@\n"
         "30 22 179:1 / /boot/firmware rw,relatime shared:7 - vfat /dev/mmcblk0p1 rw,fmask=0022\n"
         "31 22 0:24 /@home /home rw,noatime shared:8 - btrfs /dev/root rw,ssd,subvolid=257,subvol=/@home\n",
         {"mmcblk0p2"},
         {"内部磁盘", "bootfs /boot/firmware", "rootfs /"}},
        {{first, esp, diskRoot, DiskMachine::device("sdb", "sdb", "8:16", 1000204886016), grown},
         "22 1 0:31 /@ / rw,relatime shared:1 - btrfs /dev/sda2 rw,ssd,subvolid=256,subvol=/@\n"
         "30 22 8:1 / /boot/efi rw,relatime shared:7 - vfat /dev/sda1 rw,fmask=0077\n",
         {"sda2", "sdb1"},
         {"内部磁盘", "system /", "system /"}},
    };
    for (const auto& m : machines) {
        // The description is replaced as a whole, and open() then writes it and puts a new page in
        // place of the previous one, so nothing of the board is left when the laptop's turn comes.
        machine.devices = m.devices;
        machine.mountTable = m.mountTable;
        machine.btrfs = {{rootUuid, m.btrfsDevices}};
        // The total is close to the sum of the laptop's two devices, about 255.5 and 1000.2 GB, as
        // btrfs reports the space of the file system and not of one device.
        machine.capacities = {{"/", {1255000000000, 900000000000}}, {"/home", {1255000000000, 900000000000}}};
        open();
        ASSERT_EQ(shownRows(), m.rows);
        // Picked by number because the laptop's two rows read the same. There the last one stands
        // for the second device, the harder case.
        const int lastRow = page->rows().rowCount() - 1;
        ASSERT_TRUE(page->shouldSelectRow(lastRow));
        EXPECT_FALSE(button("format")->isUsable()) << m.btrfsDevices.last().toStdString();
        // The presenter keeps its requests from one machine to the next, so a new alert is told by
        // the growing count, not by the list being non-empty.
        const qsizetype alertsBefore = alerts.requests().size();
        click("rename");
        ASSERT_NE(page->renameVC(), nullptr);
        page->renameVC()->inputName()->setText("other");
        page->renameVC()->okButtonAction();
        ASSERT_TRUE(spinUntil([&] { return alerts.requests().size() > alertsBefore; }));
        // section() takes the part before the first space: "system /" gives "system".
        EXPECT_EQ(alerts.requests().last().messageText,
                  QString("“%1”是启动宗卷，操作未执行。").arg(m.rows.last().section(' ', 0, 0)));
        ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }));
    }
    EXPECT_EQ(changes(), QStringList());
}

TEST_F(DiskPageOnLinuxTest, EjectAndRenameOnACopysRowReachOnlyTheCopy)
{
    // An internal data disk and its copy on a USB disk, made with dd: one partition UUID.
    BlockDevice data = withFileSystem(DiskMachine::device("sdb1", "sdb", "8:17", 1000202788864), "ext4", "Data",
                                      "6a1f0c2e-1111-4b3c-9d8e-7f6a5b4c3d2e");
    BlockDevice copy = withFileSystem(DiskMachine::device("sdc1", "sdc", "8:33", 1000202788864, "USB"), "ext4", "Data",
                                      "6a1f0c2e-1111-4b3c-9d8e-7f6a5b4c3d2e");
    // Both partitions get the same partition UUID, and their file system UUID, label and size
    // agree too. What still tells them apart is the device name and number, the bus and the mount
    // point.
    data.partUuid = copy.partUuid = "7e1d6a2c-01";
    // Leaves out the stick, so the copy is the only external volume.
    machine.devices = laptopDisks().mid(0, 3)
        + QList<BlockDevice>{DiskMachine::device("sdb", "sdb", "8:16", 1000204886016), data,
                             DiskMachine::device("sdc", "sdc", "8:32", 1000204886016, "USB"), copy};
    machine.mountTable = "22 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                         "40 22 8:17 / /mnt/data rw - ext4 /dev/sdb1 rw\n"
                         "41 22 8:33 / /media/demo/Data rw,nosuid - ext4 /dev/sdc1 rw\n";
    open();
    EXPECT_EQ(shownRows(), QStringList({"内部磁盘", "Debian /", "Data /mnt/data", "外部磁盘", "Data /media/demo/Data"}));
    // Headers count as rows: 0 is the internal header, 1 Debian, 2 the original, 3 the external
    // header and 4 the copy. rowOf("Data") would stop at 2, the original.
    const int copyRow = 4;

    ASSERT_TRUE(page->shouldSelectRow(copyRow));
    click("rename");
    ASSERT_NE(page->renameVC(), nullptr);
    page->renameVC()->inputName()->setText("Copy");
    page->renameVC()->okButtonAction();
    ASSERT_TRUE(spinUntil([&] { return changes().contains("SetLabel sdc1 Copy {}"); }));
    // The rename is followed by a rescan; the row is selected again only after it, when the list
    // is settled.
    ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }));

    ASSERT_TRUE(page->shouldSelectRow(copyRow));
    click("eject");
    ASSERT_TRUE(spinUntil([&] { return changes().contains("PowerOff Stick {}"); }));
    // The file system has to be unmounted before its drive loses power. PowerOff names the drive,
    // whereas the other two calls name the partition.
    EXPECT_EQ(changes(), QStringList({"SetLabel sdc1 Copy {}", "Unmount sdc1 {}", "PowerOff Stick {}"}));
    // Looks at all recorded calls, reads included, so even a mere question about the original's
    // disk would fail here.
    for (const QString& call : udisks.calls())
        EXPECT_FALSE(call.contains("sdb")) << call.toStdString();
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(DiskPageOnLinuxTest, AStickSwappedWhileTheFormatDialogIsOpenIsNotFormatted)
{
    open();
    ASSERT_TRUE(page->shouldSelectRow(rowOf("STICK")));
    click("format");
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() != nullptr; }));
    // Another stick of the same make: the same label, type and mount point, its own file system and
    // four times the size.
    machine.devices[3].fsUuid = "5678-EF01";
    // 15728640000 × 4 = 62914560000. Label, type, device number and mount table line stay as they
    // were, so only the file system UUID and the sizes betray the swap.
    machine.devices[3].sizeBytes *= 4;
    machine.capacities["/media/demo/STICK"] = {62880000000, 62000000000};
    // Changes what the disk utility will read next, while the page and its open dialog still hold
    // the stick as first listed.
    machine.write();
    page->makeSureFormatVC()->okButtonAction();
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() == nullptr && !scheduled.isEmpty(); }));
    runTimers();
    ASSERT_NE(page->formatEndVC(), nullptr);
    // The stick is found changed when the erase is about to run, and the message replaces the
    // usual one about a failed format.
    EXPECT_EQ(page->formatEndVC()->message(), "“STICK”已改变或已移除，操作未执行。");
    EXPECT_EQ(changes(), QStringList());
}

TEST_F(DiskPageOnLinuxTest, FirstAidUnmountsChecksAndMountsAgainShowingEachStepAsItComes)
{
    open();
    ASSERT_TRUE(page->shouldSelectRow(rowOf("STICK")));
    // Holds the check's answer back for a while, so there is a moment in which the earlier steps
    // can be seen without the result.
    udisks.answerLater("Check", 1500);
    // Done step by step rather than through firstAid(), which would return only after the run had
    // ended, too late to see the window in between.
    click("firstaid");
    ASSERT_NE(page->fristAidVC(), nullptr);
    page->fristAidVC()->checkButAction();
    ShowAidViewControllrt* window = page->showAidVC();
    runTimers();
    // While the check runs, the steps so far are on screen.
    ASSERT_TRUE(spinUntil([&] { return window->rows().join('\n').contains("Checking the file system on sdb"); }));
    EXPECT_FALSE(window->isComplete());
    EXPECT_FALSE(window->rows().join('\n').contains("appears to be OK"));
    ASSERT_TRUE(spinUntil([&] { return window->isComplete(); }));
    // The rows are joined because output that arrives together may share a row. That at least two
    // rows exist, as expected below, shows that it did not all come at once.
    EXPECT_EQ(window->rows().join('\n'), "Started file system verification on sdb (STICK)\n"
                                         "Unmounting STICK (sdb)\n"
                                         "Checking the file system on sdb\n"
                                         "The volume STICK appears to be OK.\n"
                                         "Mounting STICK (sdb) again");
    EXPECT_GE(window->rows().size(), 2);
    EXPECT_EQ(window->progress(), 100.0f);
    EXPECT_FALSE(window->hasFailed());
    // The check runs between unmount and mount, so the file system is not in use while it is
    // examined and the user finds it mounted again.
    EXPECT_EQ(changes(), QStringList({"Unmount sdb {}", "Check sdb {}", "Mount sdb {}"}));
}

TEST_F(DiskPageOnLinuxTest, FirstAidThatFailsSaysSoAndStillMountsTheVolumeAgain)
{
    // The two cases differ in what must follow: after a failed repair the volume is unmounted and
    // has to be mounted again, while after a failed unmount it is still mounted, so neither a
    // repair nor a mount may be tried. The damage set by the first case stays set, but the second
    // never gets as far as the repair.
    const struct {
        const char* what;
        std::function<void(UDisksStandIn&)> serviceDoes;
        QStringList changes;
        const char* told;
    } cases[] = {
        {"a damaged volume", [](UDisksStandIn& s) { s.findUnsound(); }, {"Unmount sdb {}", "Repair sdb {}", "Mount sdb {}"},
         "The volume STICK could not be repaired."},
        {"a volume in use", [](UDisksStandIn& s) { s.failOn("Unmount", "Error unmounting /dev/sdb: target is busy"); },
         {"Unmount sdb {}"},
         "Unable to unmount STICK (sdb) for first aid, a file on it may be open: Error unmounting /dev/sdb: target is busy"},
    };
    open();
    for (const auto& c : cases) {
        // Empties the service's record, so changes() below shows the calls of this case alone.
        udisks.takeCalls();
        c.serviceDoes(udisks);
        // Runs what the previous case left scheduled and lets a scan it may have started finish,
        // since the row number is looked up right after.
        runTimers();
        ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }));
        ASSERT_TRUE(page->shouldSelectRow(rowOf("STICK")));
        ShowAidViewControllrt* window = firstAid(true);
        ASSERT_NE(window, nullptr) << c.what;
        // Told once: the disk utility says it on both of its streams.
        EXPECT_EQ(window->rows().join('\n').count(c.told), 1) << c.what << ": " << window->rows().join('|').toStdString();
        EXPECT_EQ(window->rows().last(), "“STICK”的急救没有成功。") << c.what;
        EXPECT_TRUE(window->hasFailed()) << c.what;
        EXPECT_LT(window->progress(), 100.0f) << c.what;
        EXPECT_EQ(changes(), c.changes) << c.what;
        window->closeWindow();
    }
}

TEST_F(DiskPageOnLinuxTest, AnUnmountThatFailsIsToldWithItsReason)
{
    udisks.failOn("Unmount", "Error unmounting /dev/sdb: target is busy");
    open();
    ASSERT_TRUE(page->shouldSelectRow(rowOf("STICK")));
    // Noted before the unmount, so the comparison at the end is with the row the user had picked.
    const int stickRow = page->selectIndex();
    click("mount");
    ASSERT_TRUE(spinUntil([&] { return !alerts.requests().isEmpty(); }));
    EXPECT_EQ(alerts.requests().at(0).messageText, "无法卸载“STICK”。");
    // The page's own sentence is the message, and the disk utility's output with the service's
    // reason goes beneath it.
    EXPECT_EQ(alerts.requests().at(0).informativeText,
              "Volume on sdb failed to unmount: Error unmounting /dev/sdb: target is busy");
    // The list is read again, and the stick stays selected.
    EXPECT_TRUE(page->scanState().isScanning());
    // The selection is read only after the rescan, as the rows are rebuilt by it and could have
    // moved.
    ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }));
    EXPECT_EQ(page->selectIndex(), stickRow);
}

TEST_F(DiskPageOnLinuxTest, TheFormatDialogOffersOnlyTheFormatsThisMachineCanMake)
{
    // An HFS+ disk from a Mac, on a machine where exFAT cannot be made.
    machine.devices.append(withFileSystem(DiskMachine::device("sdc", "sdc", "8:32", 1000204886016, "USB"), "hfsplus",
                                          "Backup", "3c1d2e4f-0000-4c7d-8e9f-0a1b2c3d4e5f"));
    // The line uses 8:32, the number given to sdc above; the file system lies on the whole disk,
    // so there is no partition to name.
    machine.mountTable += "46 22 8:32 / /media/demo/Backup rw,nosuid - hfsplus /dev/sdc rw\n";
    machine.capacities["/media/demo/Backup"] = {1000000000000, 400000000000};
    udisks.cannotMake("exfat");
    open();
    ASSERT_TRUE(page->shouldSelectRow(rowOf("Backup")));
    click("format");
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() != nullptr; }));
    MakeSureFormatViewController* dialog = page->makeSureFormatVC();
    // The volume's present type is not kept as the choice. With exFAT ruled out, the dialog starts
    // on FAT32, which can be made here.
    EXPECT_EQ(dialog->typeText(), "MS-DOS FAT32");
    EXPECT_TRUE(dialog->canConfirm());
    dialog->openMenuAction();
    // Index 0 still stands for "ExFAT" and is not passed on to the next type, so choosing it
    // leaves the selection as it was.
    dialog->selectFormatbyType(0); // "ExFAT" is not offered
    EXPECT_EQ(dialog->typeText(), "MS-DOS FAT32");
    dialog->noButtonAction();
    // The old dialog must be gone before the button is clicked again; otherwise the wait below
    // would be met by it at once.
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() == nullptr; }));

    // Where nothing can be made, the dialog says so and cannot be confirmed.
    udisks.cannotMake("vfat");
    // No rescan lies between the two clicks, so the new answer shows that the possible formats are
    // asked for when the dialog is opened.
    click("format");
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() != nullptr; }));
    // Fetched again, because the earlier pointer belonged to the dialog that was closed.
    dialog = page->makeSureFormatVC();
    EXPECT_FALSE(dialog->canConfirm());
    EXPECT_EQ(dialog->warning(), "这台电脑无法格式化“Backup”。");
    // Calls the action directly, past the state of the button, to show that the action itself
    // starts nothing when the dialog cannot be confirmed.
    dialog->okButtonAction();
    EXPECT_FALSE(dialog->isWorking());
}
