/*
 * Lists temperature sensors, picks a default, names them and reads their values. One mutex is held
 * through each of these calls, because the caches and the open, read, close sequence on the
 * transport are shared. The list is built by whichever call needs it first, and the default and
 * the display names are derived from it. Reading a temperature needs no list, only the table of
 * last good values.
 */
#include "Tab/LiSd/TemperatureReader.h"

#include "Platform/SmcTransport.h"
#include "Tab/LiSd/SmcDescriptions.h"
#include "Tab/LiSd/SmcKeyReader.h"

#include <QtEndian>

using namespace SmcKeyReader;

TemperatureReader::TemperatureReader(SmcTransport& smc, QString descriptionLibraryPath)
    : m_smc(smc), m_descriptionLibraryPath(std::move(descriptionLibraryPath))
{
}

// The caller must hold m_mutex, which is not recursive, so this must not lock it. The flag is set
// before the open, so a failed open is not tried again and leaves the list unset rather than
// empty.
void TemperatureReader::buildSensorNamesLocked()
{
    m_sensorNamesBuilt = true;
    if (SMCOpen(m_smc) != 0)
        return;
    QStringList names;
    uint32_t count = 0;
    // A failed count leaves 0: the loop is skipped and the list is set but empty.
    SMCReadKeysCount(m_smc, count);
    const uint32_t sp78 = smcKeyOfText(QStringLiteral("sp78"));
    for (uint32_t index = 0; index < count; ++index) {
        SMCKeyValue value;
        // One unreadable key is passed over without ending the listing.
        if (SMCReadKeyAtIndex(m_smc, index, value) != 0)
            continue;
        const QString key = smcTextOfKey(value.key);
        if (key.startsWith(QLatin1Char('T')) && value.dataType == sp78)
            names.append(key);
    }
    SMCClose(m_smc);
    m_sensorNames = names;
}

std::optional<QStringList> TemperatureReader::sensorNames()
{
    std::lock_guard lock(m_mutex);
    if (!m_sensorNamesBuilt)
        buildSensorNamesLocked();
    return m_sensorNames;
}

QString TemperatureReader::defaultSensor()
{
    std::lock_guard lock(m_mutex);
    if (m_defaultSensor)
        return *m_defaultSensor;
    if (!m_sensorNamesBuilt)
        buildSensorNamesLocked();
    const QString proximity = QStringLiteral("TC0P");
    QString chosen = proximity;
    // For TB0T, TC0D, TC0E the loop picks TC0D; for TB0T, TH0P it finds no match and TB0T stays.
    if (m_sensorNames && !m_sensorNames->isEmpty() && !m_sensorNames->contains(proximity)) {
        chosen = m_sensorNames->first();
        for (const QString& name : *m_sensorNames) {
            if (name.startsWith(QLatin1String("TC"))) {
                chosen = name;
                break;
            }
        }
    }
    m_defaultSensor = chosen;
    return chosen;
}

float TemperatureReader::temperatureOfSensorWithName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    if (SMCOpen(m_smc) != 0)
        return m_lastGood.value(name, kUnreadable);
    SMCKeyValue value;
    const bool read = SMCReadKey(m_smc, smcKeyOfText(name), value) == 0;
    SMCClose(m_smc);
    if (!read)
        return m_lastGood.value(name, kUnreadable);
    // A temperature sensor's value ("sp78") is signed: a sensor below zero reads as below zero, not
    // as 256 degrees less. A value of any other type is read unsigned.
    const uint16_t raw = qFromBigEndian<uint16_t>(value.bytes.data());
    const bool isSigned = value.dataType == smcKeyOfText(QStringLiteral("sp78"));
    // Bytes FF 80 are -128 when signed, giving -0.5; unsigned they would give 255.5. Bytes 2D 80
    // give 45.5 either way.
    const float degrees = (isSigned ? float(int16_t(raw)) : float(raw)) / 256.0f;
    m_lastGood.insert(name, degrees);
    return degrees;
}

std::optional<QString> TemperatureReader::displayNameForSensor(const QString& name)
{
    std::lock_guard lock(m_mutex);
    if (!m_displayNames) {
        if (!m_sensorNamesBuilt)
            buildSensorNamesLocked();
        const auto descriptions = SmcDescriptions::SMCHumanReadableDescriptions(m_descriptionLibraryPath);
        QHash<QString, QString> table;
        for (const QString& key : m_sensorNames.value_or(QStringList())) {
            // Without descriptions the iterator is only a placeholder; the test below checks
            // descriptions first, so it is never compared or read.
            const auto found = descriptions ? descriptions->constFind(key) : QHash<QString, QString>::const_iterator();
            if (descriptions && found != descriptions->cend()) {
                QString rest = *found;
                rest.remove(QStringLiteral("(DegC)"));
                rest.remove(QLatin1Char('(') + key + QLatin1Char(')'));
                table.insert(key, key + QStringLiteral(": ") + rest);
            } else {
                table.insert(key, key);
            }
        }
        m_displayNames = table;
    }
    const auto found = m_displayNames->constFind(name);
    if (found == m_displayNames->cend())
        return std::nullopt;
    return *found;
}
