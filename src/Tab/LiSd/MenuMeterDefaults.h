#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

class FileOperations;
class UserDefaults;

// A colour of the processor meter: red, green, blue and alpha, each 0 to 1. Stored in the user
// defaults as a list of those four numbers.
struct MeterColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const MeterColor&) const = default;
};

// The processor meter's settings, kept in the program's user defaults. Every value is loaded
// through a typed loader with its bounds: a value of the wrong kind or out of bounds answers the
// default ("CPUInterval" out of bounds is also written back as the default). Only the temperature
// sensor is read by the program; the rest are kept for the meter's settings.
class MenuMeterDefaults
{
public:
    // The value of "CPUTemperatureSensor" that stands for the temperature reader's default sensor.
    static const QString kDefaultSensor; // "CPUTemperatureSensorDefault"
    // The older preference domain the settings are moved from once, and the marker of the move.
    static const QString kOldDomain;  // "com.velmora.Pomvex.CPUMeter"
    static const QString kMovedMarker; // "CPUMeterPreferencesMoved"

    static constexpr uint32_t kValidDisplayFlags = 0xF;
    static const MeterColor kSystemRed;
    static const MeterColor kSystemBlue;

    explicit MenuMeterDefaults(UserDefaults& defaults);

    double cpuInterval();
    void saveCpuInterval(double seconds);
    uint32_t cpuDisplayMode();
    void saveCpuDisplayMode(uint32_t flags);
    int cpuPercentDisplay();
    void saveCpuPercentDisplay(int mode);
    int cpuMaxProcessCount();
    void saveCpuMaxProcessCount(int count);
    int cpuGraphLength();
    void saveCpuGraphLength(int length);
    int cpuHorizontalRows();
    void saveCpuHorizontalRows(int rows);
    int cpuMenuWidth();
    void saveCpuMenuWidth(int width);
    bool cpuAvgAllProcs();
    void saveCpuAvgAllProcs(bool on);
    bool cpuSumAllProcsPercent();
    void saveCpuSumAllProcsPercent(bool on);
    bool cpuAvgLowerHalfProcs();
    void saveCpuAvgLowerHalfProcs(bool on);
    bool cpuSortByUsage();
    void saveCpuSortByUsage(bool on);
    bool cpuPowerMate();
    void saveCpuPowerMate(bool on);
    int cpuPowerMateMode();
    void saveCpuPowerMateMode(int mode);
    int cpuTemperatureUnit();
    void saveCpuTemperatureUnit(int unit);
    QString cpuTemperatureSensor(); // kDefaultSensor when none is stored
    void saveCpuTemperatureSensor(const QString& sensor);
    bool cpuShowTemperature();
    void saveCpuTemperature(bool on);
    MeterColor cpuSystemColor();
    void saveCpuSystemColor(const MeterColor& color);
    MeterColor cpuUserColor();
    void saveCpuUserColor(const MeterColor& color);
    MeterColor cpuTemperatureColor();
    void saveCpuTemperatureColor(const MeterColor& color);

    // Moves the settings of the older domain's preference file (in preferencesFolder) into the
    // user defaults, once per user: only the settings above, each only when it is of its kind,
    // within its bounds and not its default. Then sets the marker. The file is looked for through
    // files, as the entry it is: a link there is no missing file but one that cannot be read (the
    // program reads its own files only as regular files), and is logged as such.
    void movePreferencesIfNecessary(const QString& preferencesFolder, FileOperations& files);

private:
    double loadDoublePref(const QString& key, double low, double high, double defaultValue);
    int64_t loadIntPref(const QString& key, int64_t low, int64_t high, int64_t defaultValue);
    uint32_t loadBitFlagPref(const QString& key, uint32_t validFlags, uint32_t defaultValue);
    bool loadBoolPref(const QString& key, bool defaultValue);
    MeterColor loadColorPref(const QString& key, const MeterColor& defaultValue);
    QString loadStringPref(const QString& key, const QString& defaultValue);
    void saveColorPref(const QString& key, const MeterColor& color);

    UserDefaults& m_defaults;
};
