#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

class SmcTransport;

// The controller's temperature sensors: their list, the default one, their display names and their
// temperatures. One reader is made by ProgramServices over the platform's controller and handed out
// in AppServices; it may be called from any thread (one call at a time reaches the controller).
//
// The sensor list, the default sensor and the display names are worked out at their first use and
// kept for the whole run: a controller that becomes reachable later is not seen.
class TemperatureReader
{
public:
    static constexpr float kUnreadable = -273.15f;

    explicit TemperatureReader(SmcTransport& smc, QString descriptionLibraryPath);
    TemperatureReader(const TemperatureReader&) = delete;
    TemperatureReader& operator=(const TemperatureReader&) = delete;

    // The keys beginning with "T" whose type is "sp78", in the controller's index order; nothing
    // when the controller could not be opened at the first use.
    std::optional<QStringList> sensorNames();

    // "TC0P" when listed (or when the list is missing or empty), else the first listed key
    // beginning with "TC", else the first listed key.
    QString defaultSensor();

    // The sensor's temperature in degrees Celsius: its first two value bytes as a big-endian number
    // over 256, signed for the temperatures' type "sp78" and unsigned for any other. The connection is opened and
    // closed around the read. A read that fails answers the sensor's last good temperature (a
    // controller that refuses one read does not turn a sensor's 45 degrees into -273.15), and
    // kUnreadable only while the sensor has never been read.
    float temperatureOfSensorWithName(const QString& name);

    // "<key>: <description>" with "(DegC)" and "(<key>)" taken out of the description, or the bare
    // key when the controller library describes it not; nothing for a key not in the sensor list.
    std::optional<QString> displayNameForSensor(const QString& name);

private:
    void buildSensorNamesLocked();

    SmcTransport& m_smc;
    const QString m_descriptionLibraryPath;
    std::mutex m_mutex;
    bool m_sensorNamesBuilt = false;
    std::optional<QStringList> m_sensorNames;
    std::optional<QString> m_defaultSensor;
    std::optional<QHash<QString, QString>> m_displayNames;
    QHash<QString, float> m_lastGood; // by sensor
};
