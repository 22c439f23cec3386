/*
 * Runs CVolumeMgr's enumeration against scripted disk utility answers and checks which volumes
 * come back and which identifiers were asked for with "info". The builders make disks, list
 * entries and volume information with defaults that pass the rules, so a case states only the keys
 * it changes. The loop at the end turns these dictionaries into property lists, registers them as
 * answers, enumerates once and compares names and recorded calls in order. The calls matter as
 * much as the names: they tell a drop on the list entry from a drop on the information.
 */
#include "Platform/PropertyList.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// The rules that decide which volumes the disk utility's list shows, one keep and one drop case
// each, in a list of their own: each case is the disks of one "list" answer and the "info" answers
// of their entries.

namespace {

using Fields = std::initializer_list<std::pair<const char*, QVariant>>;

// A value that takes the key out.
const QVariant kMissing;

// The map comes in by value, so the defaults are changed in a copy. Changes are applied in order,
// and a later one for the same key wins.
QVariantMap with(QVariantMap map, Fields changes)
{
    for (const auto& [key, value] : changes) {
        // kMissing is a default-constructed variant and so invalid. An empty string is a valid
        // value and stays in the map: {"MountPoint", ""} gives a key with empty text, kMissing
        // gives no key, and the rules are tested with both.
        if (value.isValid())
            map.insert(QLatin1String(key), value);
        else
            map.remove(QLatin1String(key));
    }
    return map;
}

// A partition entry of the list.
QVariantMap entry(const char* identifier, Fields changes = {})
{
    // No mount point or file system name is given unless a case adds one, so by default no rule on
    // the list entry drops it and the "info" run decides.
    return with({{"DeviceIdentifier", identifier}, {"Content", "Apple_HFS"}}, changes);
}

// The information of a mounted internal volume, named after its identifier.
QVariantMap info(const char* identifier, Fields changes = {})
{
    // For disk9s1 this gives the name Vol-disk9s1 and the mount point /Volumes/Vol-disk9s1. A case
    // that changes "VolumeName" leaves the mount point as derived here.
    const QString name = QStringLiteral("Vol-") + QLatin1String(identifier);
    // The defaults describe a volume that is kept: mounted, named, not ejectable and, at 64 GiB,
    // far above the 30 MiB limit of rule 12. If a default broke a rule, keep cases would fail and
    // drop cases could pass for the wrong reason.
    return with({{"DeviceIdentifier", identifier},
                 {"DeviceNode", QStringLiteral("/dev/") + QLatin1String(identifier)},
                 {"VolumeName", name},
                 {"MountPoint", QStringLiteral("/Volumes/") + name},
                 {"Content", "Apple_HFS"},
                 {"BusProtocol", "SATA"},
                 {"FilesystemName", "Journaled HFS+"},
                 {"Ejectable", false},
                 {"Writable", true},
                 {"TotalSize", qint64(64) << 30},
                 {"FreeSpace", qint64(1) << 30}},
                changes);
}

QVariantMap disk(const char* identifier, const QVariantList& partitions, Fields changes = {})
{
    return with({{"DeviceIdentifier", identifier}, {"Content", "GUID_partition_scheme"}, {"Partitions", partitions}},
                changes);
}

struct Case {
    const char* label;
    QVariantList disks;
    QList<QVariantMap> infos;   // the "info" answers, by their "DeviceIdentifier"
    // Holds bare identifiers; the loop adds "/dev/". An empty list states that the "list" answer
    // was enough to decide.
    QStringList infoRuns;       // the identifiers asked for, in order
    QStringList kept;           // the names of the volumes listed, in order
};

// One partition on one disk: the common case.
Case single(const char* label, Fields entryChanges, Fields infoChanges, bool infoRun, bool kept)
{
    // The information is registered even when no run is expected. Asking for it needlessly would
    // then get a good answer, and the recorded calls would show the extra run.
    return {label,
            {disk("disk9", {entry("disk9s1", entryChanges)})},
            {info("disk9s1", infoChanges)},
            infoRun ? QStringList{"disk9s1"} : QStringList{},
            kept ? QStringList{"Vol-disk9s1"} : QStringList{}};
}

} // namespace

// Whole disks follow other rules than partitions. disk7 is listed unmounted and at 4096 bytes,
// either of which would drop an internal partition, but it needs a file system name. Empty or
// absent content, or an APFS container, leads to an "info" run; "FDisk_partition_scheme" with no
// partitions leads to none.
TEST(CVolumeMgrRulesTest, EachRuleKeepsAndDropsInItsOrder)
{
    const qint64 big = qint64(64) << 30;
    // Rule 12 is tested at its edge: 30 * 1024 * 1024 = 31457280 is kept, 31457279 dropped. For
    // rule 15 with four volumes, disk9s1 comes first and names disk9s3 as recovery and disk9s4 as
    // booter, so those two are dropped. disk9s2 names itself as recovery, but the identifiers are
    // settled by then, so it stays. With two disks, disk8s1 names disk9s1, yet disk9s1 is kept,
    // because its own list starts anew and names disk9s7.
    const QList<Case> cases{
        single("a mounted internal volume is kept", {}, {}, true, true),
        // 1 to 3: the list entry alone decides; no "info" run.
        single("1 drops an EFI partition", {{"Content", "EFI"}}, {}, false, false),
        single("1 drops an APFS container partition", {{"Content", "Apple_APFS"}}, {}, false, false),
        single("2 drops a case-sensitive APFS volume", {{"FilesystemName", "Case-sensitive APFS"}}, {}, false, false),
        single("2 keeps a case-sensitive HFS+ volume", {{"FilesystemName", "Case-sensitive Journaled HFS+"}}, {}, true,
               true),
        single("3 drops the data volume", {{"MountPoint", "/System/Volumes/Data"}}, {}, false, false),
        single("3 drops the update mount", {{"MountPoint", "/System/Volumes/Update/mnt1"}}, {}, false, false),
        // 4: no information, no volume.
        {"4 drops a volume whose information run fails",
         {disk("disk9", {entry("disk9s1")})},
         {},
         {"disk9s1"},
         {}},
        single("5 drops a disk image", {}, {{"BusProtocol", "Disk Image"}}, true, false),
        single("5 keeps a USB volume", {}, {{"BusProtocol", "USB"}}, true, true),
        single("6 drops a boot partition by its information", {}, {{"Content", "Apple_Boot"}}, true, false),
        single("6 keeps what the list called an APFS container", {}, {{"Content", "Apple_APFS"}}, true, true),
        single("7 drops an unmounted internal volume", {}, {{"MountPoint", kMissing}}, true, false),
        single("7 drops an internal volume with an empty mount point", {}, {{"MountPoint", ""}}, true, false),
        single("7 keeps an unmounted external volume", {}, {{"MountPoint", kMissing}, {"Ejectable", true}}, true, true),
        {"8 drops an internal volume with an empty name and a size",
         {disk("disk9", {entry("disk9s1")})},
         {info("disk9s1", {{"VolumeName", ""}})},
         {"disk9s1"},
         {}},
        {"8 keeps an internal volume with no name at all, as Untitled",
         {disk("disk9", {entry("disk9s1")})},
         {info("disk9s1", {{"VolumeName", kMissing}})},
         {"disk9s1"},
         {"Untitled"}},
        {"8 keeps an empty name of size 0",
         {disk("disk9", {entry("disk9s1")})},
         {info("disk9s1", {{"VolumeName", ""}, {"TotalSize", kMissing}})},
         {"disk9s1"},
         {"Untitled"}},
        single("9 drops the update mount by its information, even ejectable", {},
               {{"MountPoint", "/System/Volumes/Update/mnt1"}, {"Ejectable", true}}, true, false),
        single("10 drops an internal hardware volume", {}, {{"MountPoint", "/System/Volumes/Hardware"}}, true, false),
        single("10 keeps an ejectable one there", {}, {{"MountPoint", "/System/Volumes/Hardware"}, {"Ejectable", true}},
               true, true),
        single("11 drops the VM volume, even ejectable", {}, {{"MountPoint", "/System/Volumes/VM"}, {"Ejectable", true}},
               true, false),
        single("11 drops the data volume by its information", {}, {{"MountPoint", "/System/Volumes/Data"}}, true, false),
        single("12 drops a volume just under 30 MiB", {}, {{"TotalSize", qint64(31457279)}}, true, false),
        single("12 drops a volume of one byte", {}, {{"TotalSize", qint64(1)}}, true, false),
        single("12 keeps a volume of 30 MiB", {}, {{"TotalSize", qint64(31457280)}}, true, true),
        single("12 keeps a volume of no size", {}, {{"TotalSize", kMissing}}, true, true),
        {"14 drops an internal xART volume",
         {disk("disk9", {entry("disk9s1")})},
         {info("disk9s1", {{"VolumeName", "xART"}})},
         {"disk9s1"},
         {}},
        {"14 keeps an ejectable one",
         {disk("disk9", {entry("disk9s1")})},
         {info("disk9s1", {{"VolumeName", "xART"}, {"Ejectable", true}})},
         {"disk9s1"},
         {"xART"}},
        // 15: the first Preboot, Recovery or VM volume of a list says which are the container's own.
        {"15 drops an unmounted preboot volume, even ejectable",
         {disk("disk9", {entry("disk9s1")})},
         {info("disk9s1", {{"VolumeName", "Preboot"}, {"MountPoint", kMissing}, {"Ejectable", true}})},
         {"disk9s1"},
         {}},
        {"15 drops the container's own preboot and recovery volumes, keeps its VM volume and another recovery",
         {disk("disk9", {entry("disk9s1"), entry("disk9s2"), entry("disk9s3"), entry("disk9s4")})},
         {info("disk9s1", {{"VolumeName", "VM"}, {"MountPoint", "/private/var/vm"},
                           {"RecoveryDeviceIdentifier", "disk9s3"}, {"BooterDeviceIdentifier", "disk9s4"}}),
          info("disk9s2", {{"VolumeName", "Recovery"}, {"RecoveryDeviceIdentifier", "disk9s2"}}),
          info("disk9s3", {{"VolumeName", "Recovery"}}),
          info("disk9s4", {{"VolumeName", "Preboot"}, {"BooterDeviceIdentifier", "disk9s1"}})},
         {"disk9s1", "disk9s2", "disk9s3", "disk9s4"},
         {"VM", "Recovery"}},
        {"15 remembers for one disk's list only",
         {disk("disk8", {entry("disk8s1")}), disk("disk9", {entry("disk9s1")})},
         {info("disk8s1", {{"VolumeName", "Preboot"}, {"RecoveryDeviceIdentifier", "disk9s1"}}),
          info("disk9s1", {{"VolumeName", "Recovery"}, {"RecoveryDeviceIdentifier", "disk9s7"}})},
         {"disk8s1", "disk9s1"},
         {"Preboot", "Recovery"}},
        // A disk with neither partitions nor APFS volumes is one volume, taken as it is.
        {"a disk without partitions is listed when it holds a file system, whatever its size",
         {QVariantMap{{"DeviceIdentifier", "disk7"}, {"Content", ""}}},
         {info("disk7", {{"TotalSize", qint64(4096)}, {"MountPoint", kMissing}})},
         {"disk7"},
         {"Vol-disk7"}},
        {"a disk without partitions and without a file system is not",
         {QVariantMap{{"DeviceIdentifier", "disk7"}}},
         {info("disk7", {{"FilesystemName", kMissing}})},
         {"disk7"},
         {}},
        {"a disk with content and nothing in it is not asked for",
         {QVariantMap{{"DeviceIdentifier", "disk7"}, {"Content", "FDisk_partition_scheme"}}},
         {info("disk7")},
         {},
         {}},
        {"an APFS container is asked for, then its volumes",
         {QVariantMap{{"DeviceIdentifier", "disk7"},
                      {"Content", "Apple_APFS_Container"},
                      {"APFSVolumes", QVariantList{entry("disk7s1", {{"Content", kMissing}})}}}},
         {info("disk7", {{"FilesystemName", kMissing}}), info("disk7s1", {{"TotalSize", big}})},
         {"disk7", "disk7s1"},
         {"Vol-disk7s1"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DiskUtilStandIn standIn;
        standIn.answer({"list", "-plist"}, PropertyList::toXml(QVariantMap{{"AllDisksAndPartitions", c.disks}}));
        // An answer belongs to a whole argument vector, so the path must be spelled as the manager
        // passes it. A case with no infos leaves the run unanswered, which is how rule 4 gets its
        // failing run.
        for (const QVariantMap& answer : c.infos)
            standIn.answer({"info", "-plist", "/dev/" + answer.value("DeviceIdentifier").toString()},
                           PropertyList::toXml(answer));
        CVolumeMgr::Services services;
        services.diskUtility = DiskUtilStandIn::program();
        CVolumeMgr manager(services);

        const std::optional<QList<QVariantMap>> volumes = manager.enumDiskVolumesInfo();

        ASSERT_TRUE(volumes.has_value());
        QStringList kept;
        for (const QVariantMap& volume : *volumes)
            kept.append(volume.value("volumeName").toString());
        EXPECT_EQ(kept, c.kept);
        // The "list" run comes first and happens once, even when no "info" run follows.
        QList<QStringList> expectedCalls{{"list", "-plist"}};
        for (const QString& identifier : c.infoRuns)
            expectedCalls.append({"info", "-plist", "/dev/" + identifier});
        EXPECT_EQ(standIn.calls(), expectedCalls);
    }
}
