#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// The ATA SMART interface of one disk: the three commands the program sends. Each answers 0 on
// success, else an error code. Blocks are the 512-byte answers of the drive.
class SmartInterface
{
public:
    using Block = std::array<uint8_t, 512>;

    virtual ~SmartInterface() = default;
    virtual int enableDisableOperations(bool enable) = 0;
    virtual int readData(Block& block) = 0;
    virtual int readDataThresholds(Block& block) = 0;
};

// The device tree the SMART reader walks to find the SMART-capable device behind a disk name, and
// the SMART interface of that device.
//
// The Linux backend works on sysfs and never on the raw device: reading a drive's SMART data
// through its device node needs the raw-I/O capability, which the program does not have and never
// asks for. An entry is a block device's sysfs folder; "disk0" names the disk that holds "/" (the
// partition first; its parent is the whole disk, and a device-mapper disk's parent the first disk
// below it); "/dev/<name>" names the block device of that name. A whole disk is SMART-capable when
// the kernel gives its temperature: the drivetemp monitor of a SATA disk or the "Composite"
// monitor of an NVMe controller. Its interface is a stand-in: switching SMART on succeeds, the
// data block holds one attribute, 194 (temperature), whose raw value is the monitor's temperature
// in whole degrees, read at each read; the thresholds block is empty. A disk without such a
// monitor has no SMART-capable ancestor.
class SmartPlatform
{
public:
    using Entry = QString;

    virtual ~SmartPlatform() = default;

    // The entry of a disk's BSD name ("disk0"), or nothing.
    virtual std::optional<Entry> matchBsdName(const QString& bsdName) = 0;
    // The entry at a registry path (on Linux a device path such as "/dev/sda"), or nothing.
    virtual std::optional<Entry> registryEntryFromPath(const QString& path) = 0;
    // The entry's parent in the service plane, or nothing at the top.
    virtual std::optional<Entry> parent(const Entry& entry) = 0;
    virtual bool hasProperty(const Entry& entry, const QString& name) = 0;
    virtual bool conformsTo(const Entry& entry, const QString& className) = 0;
    // The "ATA Features" word of the entry's "Device Characteristics" (0 when it has none), or
    // nothing when the entry has no such dictionary.
    virtual std::optional<int64_t> ataFeatures(const Entry& entry) = 0;
    // The SMART interface of a capable entry (the plug-in and its query), or null.
    virtual std::shared_ptr<SmartInterface> smartInterface(const Entry& entry) = 0;
};

// The Linux backend over the sysfs tree at sysRoot and the mount table file at mountInfoPath
// ("/sys" and "/proc/self/mountinfo" on a running system).
class SysfsSmartPlatform : public SmartPlatform
{
public:
    SysfsSmartPlatform(QString sysRoot, QString mountInfoPath);

    std::optional<Entry> matchBsdName(const QString& bsdName) override;
    std::optional<Entry> registryEntryFromPath(const QString& path) override;
    std::optional<Entry> parent(const Entry& entry) override;
    bool hasProperty(const Entry& entry, const QString& name) override;
    bool conformsTo(const Entry& entry, const QString& className) override;
    std::optional<int64_t> ataFeatures(const Entry& entry) override;
    std::shared_ptr<SmartInterface> smartInterface(const Entry& entry) override;

    // The temperature file of a whole disk's monitor, or "" when the kernel gives none.
    QString temperatureInput(const Entry& entry) const;

private:
    QString m_sysRoot;
    QString m_mountInfoPath;
};
