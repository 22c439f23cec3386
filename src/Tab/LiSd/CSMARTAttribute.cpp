/*
 * Reads a disk's SMART data and keeps three decoded values: temperature, power-on hours and power
 * cycles. getSmartAttribute finds the device, climbs to a capable ancestor, takes its interface
 * and arms a repeated read, which happens only when someone calls reReadIfDue. Both reading paths
 * decode through printSMARTLocked. One mutex guards the interface, the values and the timing; the
 * methods ending in Locked expect the caller to hold it.
 */
#include "Tab/LiSd/CSMARTAttribute.h"

#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Public/AppServices.h"
#include "Tab/LiSd/SmartAttributeBlock.h"

#include <cerrno>
#include <cstring>

CSMARTAttribute::Services CSMARTAttribute::Services::from(const AppServices& app)
{
    Services services;
    services.platform = app.smart;
    // Without a notification center updateTemperature stays empty, which getThreaholdsLocked
    // checks before calling. The lambda keeps the bare pointer, so the center must outlive this
    // object.
    if (NotificationCenter* notifications = app.notifications) {
        services.updateTemperature = [notifications](const QString& temperature) {
            notifications->post(QString::fromLatin1(kUpdateTemperature), temperature);
        };
    }
    return services;
}

CSMARTAttribute::CSMARTAttribute(Services services) : m_services(std::move(services)) {}

std::chrono::steady_clock::time_point CSMARTAttribute::now() const
{
    return m_services.now ? m_services.now() : std::chrono::steady_clock::now();
}

// The property alone is enough. Otherwise an ATA device counts as capable when bit 0x20 of its
// features is set: 0x21 passes, 0x1F does not. Unreadable features count as not capable.
bool CSMARTAttribute::is_smart_capable(SmartPlatform& platform, const SmartPlatform::Entry& entry)
{
    if (platform.hasProperty(entry, QStringLiteral("SMART Capable")))
        return true;
    if (platform.conformsTo(entry, QStringLiteral("IOATABlockStorageDevice")))
        if (const auto features = platform.ataFeatures(entry))
            return (*features & 0x20) != 0;
    return false;
}

// Needs a platform in the services. An empty name stands for disk0, so the path becomes
// /dev/disk0.
void CSMARTAttribute::getSmartAttribute(const QString& name)
{
    std::lock_guard lock(m_mutex);
    SmartPlatform& platform = *m_services.platform;
    const QString path = QStringLiteral("/dev/") + (name.isEmpty() ? QStringLiteral("disk0") : name);
    writeLog(QStringLiteral("pathname = %1").arg(path));

    std::optional<SmartPlatform::Entry> entry;
    const QString bsdName = bsdNameOfPath(path);
    if (!bsdName.isEmpty()) {
        entry = platform.matchBsdName(bsdName);
        writeLog(QStringLiteral("IOServiceGetMatchingService"));
    } else {
        entry = platform.registryEntryFromPath(path);
        writeLog(QStringLiteral("IORegistryEntryFromPath"));
    }
    // The matched entry is tested first, then each parent in turn; the loop ends with no entry
    // when the top is passed.
    while (entry && !is_smart_capable(platform, *entry))
        entry = platform.parent(*entry);
    // This return leaves an interface and values from an earlier call in place, and an already
    // armed re-read goes on with them.
    if (!entry) {
        errno = ENODEV;
        writeLog(QStringLiteral("Find this device's parent and try again"));
        return;
    }

    // Replaces the former interface even when the result is null; re-reads then find nothing to
    // read, and the values stay.
    m_smartIf = platform.smartInterface(*entry);
    if (!m_smartIf) {
        writeLog(QStringLiteral("Please enable smart!"));
        return;
    }

    SmartInterface::Block block{};
    SmartInterface::Block data{};
    if (const int result = m_smartIf->enableDisableOperations(true)) {
        writeLog(QStringLiteral("SMARTEnableDisableOperations failed with %1!").arg(result));
    } else {
        writeLog(QStringLiteral("SMARTEnableDisableOperations enable success"));
        if (const int result = m_smartIf->readData(block)) {
            writeLog(QStringLiteral("SMARTReadData failed with %1!").arg(result));
        } else {
            writeLog(QStringLiteral("SMARTReadData success"));
            // The threshold read reuses block, so the data is copied out first. Thresholds are not
            // decoded; reading them only decides whether the data is accepted.
            data = block;
            if (const int result = m_smartIf->readDataThresholds(block)) {
                writeLog(QStringLiteral("SMARTReadDataThresholds failed with %1!").arg(result));
            } else {
                writeLog(QStringLiteral("SMARTReadDataThresholds success"));
                printSMARTLocked(data.data());
            }
        }
    }
    // A second call arms the one re-read again; it never doubles it.
    m_reReading = true;
    // Also reached after a failed enable or read, so the device is tried again one interval later.
    m_nextReRead = now() + kReReadInterval;
}

void CSMARTAttribute::getThreaholds()
{
    std::lock_guard lock(m_mutex);
    getThreaholdsLocked();
}

void CSMARTAttribute::getThreaholdsLocked()
{
    if (!m_smartIf)
        return;
    SmartInterface::Block block{};
    if (const int result = m_smartIf->readData(block)) {
        writeLog(QStringLiteral("SMARTReadData failed with %1!").arg(result));
    } else {
        writeLog(QStringLiteral("SMARTReadData success"));
        const SmartInterface::Block data = block;
        if (const int result = m_smartIf->readDataThresholds(block)) {
            // The data read before it is not decoded; the values of the last good read stay.
            writeLog(QStringLiteral("SMARTReadDataThresholds failed with %1!").arg(result));
        } else {
            printSMARTLocked(data.data());
        }
    }
    // Runs after a failed read too, and then sends the last good temperature again. Zero and
    // negative values are not sent. The callback is made with the mutex held.
    if (m_iTemperature > 0 && m_services.updateTemperature)
        m_services.updateTemperature(QString::number(m_iTemperature));
}

// True means a read was due and attempted, not that it succeeded. The next one is counted from
// this call, so missed intervals are not made up: a call 7 s late shifts the following due time by
// 7 s.
bool CSMARTAttribute::reReadIfDue()
{
    std::lock_guard lock(m_mutex);
    if (!m_reReading)
        return false;
    const auto t = now();
    if (t < m_nextReRead)
        return false;
    getThreaholdsLocked();
    m_nextReRead = t + kReReadInterval;
    return true;
}

void CSMARTAttribute::printSMART(const uint8_t* block)
{
    std::lock_guard lock(m_mutex);
    printSMARTLocked(block);
}

void CSMARTAttribute::printSMARTLocked(const uint8_t* block)
{
    // Records are matched by id, not by slot. An id that is absent leaves its value from the
    // previous read, and if one occurs twice the later slot wins.
    for (int slot = 0; slot < SmartAttributeBlock::kRecordCount; ++slot) {
        const ata_smart_attribute attribute = SmartAttributeBlock::recordAt(block, slot);
        const char* begin = attribute.id == 194 ? "iTemperature begin"
            : attribute.id == 12               ? "Power_Cycle_Count begin"
            : attribute.id == 9                ? "Power on hours begin"
                                               : nullptr;
        if (!begin)
            continue;
        writeLog(QString::fromLatin1(begin));
        writeLog(QStringLiteral("raw value = %1").arg(ata_get_attr_raw_value(attribute)));
        writeLog(QStringLiteral("attr id = %1").arg(attribute.id));
        const int32_t value = ata_format_attr_raw_value(attribute);
        if (attribute.id == 194) {
            m_iTemperature = value;
            // Lets callers tell a temperature of 0 that was read from one never read; it is not
            // reset here.
            m_temperatureRead = true;
        } else if (attribute.id == 12) {
            // Widening through int64_t keeps the sign bits, so -1 is stored as the largest
            // uint64_t, and the qlonglong cast in the log below shows it as -1 again.
            m_u64PowerCycleCount = uint64_t(int64_t(value));
        } else {
            m_u64PowerOnHour = uint64_t(int64_t(value));
        }
    }
    writeLog(QStringLiteral("Uptime = %1, Powercyclecount = %2, iTemperature = %3")
                 .arg(qlonglong(m_u64PowerOnHour))
                 .arg(qlonglong(m_u64PowerCycleCount))
                 .arg(m_iTemperature));
}

int32_t CSMARTAttribute::getTemperature() const
{
    std::lock_guard lock(m_mutex);
    return m_iTemperature;
}

uint64_t CSMARTAttribute::getPowerOnHour() const
{
    std::lock_guard lock(m_mutex);
    return m_u64PowerOnHour;
}

uint64_t CSMARTAttribute::getPowerCycleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_u64PowerCycleCount;
}

bool CSMARTAttribute::hasTemperature() const
{
    std::lock_guard lock(m_mutex);
    return m_temperatureRead;
}

bool CSMARTAttribute::isReReading() const
{
    std::lock_guard lock(m_mutex);
    return m_reReading;
}
