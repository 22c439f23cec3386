/*
 * Answers disk lookups from sysfs and presents the kernel's temperature reading as a block of
 * SMART data. An Entry here is the canonical path of a block device's folder: matchBsdName() and
 * registryEntryFromPath() produce one, and parent() steps from it towards the disk beneath.
 * hasProperty() and smartInterface() both rest on temperatureInput(), and the interface keeps just
 * the path found, so each readData() takes a new reading.
 */
#include "Platform/SmartPlatform.h"

#include "Platform/MountedVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Reads at most limit bytes. A file that cannot be opened and an empty one give the same empty
// answer, so callers test the content.
QByteArray readSmallFile(const QString& path, qint64 limit = 4096)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(limit).trimmed();
}

bool isPartition(const QString& folder) { return QFileInfo::exists(folder + QStringLiteral("/partition")); }

// The stand-in SMART interface of a disk whose temperature the kernel gives.
class MonitorSmartInterface : public SmartInterface
{
public:
    explicit MonitorSmartInterface(QString input) : m_input(std::move(input)) {}

    int enableDisableOperations(bool) override { return 0; }

    int readData(Block& block) override
    {
        bool ok = false;
        // An unreadable or empty input is no number either, so it ends in EIO too and block is
        // left untouched.
        const qint64 milli = readSmallFile(m_input, 64).toLongLong(&ok);
        if (!ok)
            return EIO;
        block.fill(0);
        block[0] = 0x10; // revision
        uint8_t* record = block.data() + 2;
        record[0] = 194;
        record[3] = 100; // current
        record[4] = 100; // worst
        // The input is in thousandths of a degree: 41500 is rounded to 42. The value is held to
        // the range of a signed byte before the casts, and a negative one is stored in two's
        // complement, -5 as 251.
        record[5] = uint8_t(int8_t(std::clamp<long>(std::lround(double(milli) / 1000.0), -128, 127)));
        return 0;
    }

    int readDataThresholds(Block& block) override
    {
        block.fill(0);
        return 0;
    }

private:
    QString m_input;
};

} // namespace

SysfsSmartPlatform::SysfsSmartPlatform(QString sysRoot, QString mountInfoPath)
    : m_sysRoot(std::move(sysRoot)), m_mountInfoPath(std::move(mountInfoPath))
{
}

std::optional<SmartPlatform::Entry> SysfsSmartPlatform::matchBsdName(const QString& bsdName)
{
    if (bsdName != QLatin1String("disk0"))
        return std::nullopt;
    // The start disk: the device of the top mount on "/".
    QString device;
    // There is no break on purpose of the result: a later mount on "/" lies over an earlier one,
    // so the last match counts.
    for (const MountInfoEntry& entry : parseMountInfo(readSmallFile(m_mountInfoPath, 1 << 20)))
        if (entry.mountPoint == QLatin1String("/"))
            device = entry.deviceNumber;
    if (device.isEmpty() || device.contains(QLatin1Char('/')))
        return std::nullopt;
    // The number, such as "8:2", names a link in dev/block; resolving it gives the device's real
    // folder, on which parent() relies, or "" when it is missing.
    const QString folder = QFileInfo(m_sysRoot + QStringLiteral("/dev/block/") + device).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<SmartPlatform::Entry> SysfsSmartPlatform::registryEntryFromPath(const QString& path)
{
    if (!path.startsWith(QLatin1String("/dev/")))
        return std::nullopt;
    const QString name = path.mid(5);
    // Only a name directly below /dev is taken: "/dev/sda1" gives "sda1", while "/dev/mapper/root"
    // is refused for its slash.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString folder = QFileInfo(m_sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<SmartPlatform::Entry> SysfsSmartPlatform::parent(const Entry& entry)
{
    // A partition's folder lies inside its disk's, so ".../sda/sda1" leads to ".../sda".
    if (isPartition(entry))
        return QFileInfo(entry).absolutePath();
    // A device built on others lists them in "slaves". The first by name is followed and the rest
    // are not visited; a disk with none ends the climb.
    const QStringList below = QDir(entry + QStringLiteral("/slaves"))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (below.isEmpty())
        return std::nullopt;
    const QString next = QFileInfo(entry + QStringLiteral("/slaves/") + below.first()).canonicalFilePath();
    if (next.isEmpty())
        return std::nullopt;
    return next;
}

// A partition answers "" even when its disk has a sensor; the disk is reached through parent()
// first.
QString SysfsSmartPlatform::temperatureInput(const Entry& entry) const
{
    if (isPartition(entry))
        return {};
    // drivetemp's monitor hangs below the disk's device in a "hwmon" folder; an NVMe controller's
    // directly below the controller.
    const QString device = entry + QStringLiteral("/device");
    for (const QString& folder : {device + QStringLiteral("/hwmon"), device}) {
        // In the second folder the pattern also matches a plain "hwmon" folder; the isFile() test
        // passes over it when it holds no input itself.
        const QStringList monitors =
            QDir(folder).entryList({QStringLiteral("hwmon*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& monitor : monitors) {
            const QString input = folder + QLatin1Char('/') + monitor + QStringLiteral("/temp1_input");
            if (QFileInfo(input).isFile())
                return input;
        }
    }
    return {};
}

bool SysfsSmartPlatform::hasProperty(const Entry& entry, const QString& name)
{
    // The name is compared first, so other properties cost no folder listing.
    return name == QLatin1String("SMART Capable") && !temperatureInput(entry).isEmpty();
}

bool SysfsSmartPlatform::conformsTo(const Entry&, const QString&) { return false; }

std::optional<int64_t> SysfsSmartPlatform::ataFeatures(const Entry&) { return std::nullopt; }

std::shared_ptr<SmartInterface> SysfsSmartPlatform::smartInterface(const Entry& entry)
{
    const QString input = temperatureInput(entry);
    if (input.isEmpty())
        return nullptr;
    return std::make_shared<MonitorSmartInterface>(input);
}
