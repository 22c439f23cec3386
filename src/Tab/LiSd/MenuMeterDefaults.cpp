/*
 * Loads and saves the meter's settings in the user defaults, with one table giving each key its
 * kind, bounds and default. Most getters take their row from setting() and pass its bounds or
 * default to a typed loader. Savers store what they are given without checking it, so a bad number
 * is caught at the next load. The same table drives the one-time move from the older domain, where
 * accepted and isDefault decide what is copied. Until that move has run, a setting held only in
 * the old file loads as its default.
 */
#include "Tab/LiSd/MenuMeterDefaults.h"

#include "Platform/FileOperations.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QVariantList>
#include <cmath>
#include <optional>

const QString MenuMeterDefaults::kDefaultSensor = QStringLiteral("CPUTemperatureSensorDefault");
const QString MenuMeterDefaults::kOldDomain = QStringLiteral("com.velmora.Pomvex.CPUMeter");
const QString MenuMeterDefaults::kMovedMarker = QStringLiteral("CPUMeterPreferencesMoved");
// Components are divided by 255 because colorOf takes only numbers from 0 to 1: 59 becomes about
// 0.231 and 48 about 0.188.
const MeterColor MenuMeterDefaults::kSystemRed{1.0, 59.0 / 255.0, 48.0 / 255.0, 1.0};
const MeterColor MenuMeterDefaults::kSystemBlue{0.0, 122.0 / 255.0, 1.0, 1.0};

namespace {

// Flags is apart from Int because its values are checked against a mask of permitted bits, not a
// range.
enum class Kind { Double, Int, Flags, Bool, String, Color };

// One row of the table. For Double and Int, low and high are inclusive bounds; for Flags, high is
// the mask of valid bits and low is not used. Bool, String and Color rows ignore both.
struct Setting {
    QString key;
    Kind kind;
    double low = 0;
    double high = 0;
    QVariant defaultValue; // a MeterColor's default is colorDefault
    MeterColor colorDefault{};
};

// The settings, their kinds, bounds and defaults. The user colour's default is the system blue:
// the older dark blue belonged to systems this program does not run on.
const QList<Setting>& settings()
{
    // Built on the first call and kept for the program's life, so references to its rows stay
    // valid. The move also walks the rows in this order.
    static const QList<Setting> table = {
        {QStringLiteral("CPUInterval"), Kind::Double, 0.5, 10.0, 1.0},
        {QStringLiteral("CPUDisplayMode"), Kind::Flags, 0, MenuMeterDefaults::kValidDisplayFlags, 1},
        {QStringLiteral("CPUPercentDisplayMode"), Kind::Int, 0, 2, 1},
        {QStringLiteral("CPUMaxProcessCount"), Kind::Int, 0, 25, 5},
        {QStringLiteral("CPUGraphLength"), Kind::Int, 11, 88, 33},
        {QStringLiteral("CPUHorizontalRows"), Kind::Int, 1, 8, 2},
        {QStringLiteral("CPUMenuWidth"), Kind::Int, 60, 400, 120},
        {QStringLiteral("CPUAverageMultiProcs"), Kind::Bool, 0, 0, false},
        {QStringLiteral("CPUSumAllProcsPercent"), Kind::Bool, 0, 0, false},
        {QStringLiteral("CPUAverageLowerHalfProcs"), Kind::Bool, 0, 0, false},
        {QStringLiteral("CPUSortByUsage"), Kind::Bool, 0, 0, false},
        {QStringLiteral("CPUPowerMate"), Kind::Bool, 0, 0, false},
        {QStringLiteral("CPUPowerMateMode"), Kind::Int, 0, 3, 0},
        {QStringLiteral("CPUTemperatureUnit"), Kind::Int, 0, 1, 0},
        {QStringLiteral("CPUTemperatureSensor"), Kind::String, 0, 0, MenuMeterDefaults::kDefaultSensor},
        {QStringLiteral("CPUTemperature"), Kind::Bool, 0, 0, true},
        {QStringLiteral("CPUSystemColor"), Kind::Color, 0, 0, {}, MenuMeterDefaults::kSystemRed},
        {QStringLiteral("CPUUserColor"), Kind::Color, 0, 0, {}, MenuMeterDefaults::kSystemBlue},
        {QStringLiteral("CPUTemperatureColor"), Kind::Color, 0, 0, {}, MenuMeterDefaults::kSystemRed},
    };
    return table;
}

// Finds a row by exact key with a linear search. A getter whose key has no row ends the program at
// its first call, so a new setting needs its row here as well as its accessors.
const Setting& setting(const char* key)
{
    for (const Setting& s : settings())
        if (s.key == QLatin1String(key))
            return s;
    std::abort(); // a key of this file that the table lacks
}

// Bool counts as a number here, so callers that must refuse true and false test for it separately.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Compares in hundredths, rounding outwards so that a value just past a bound is still refused.
// With bounds 0.5 and 10.0, 10.001 gives ceil(1000.1) = 1001, above 1000, and fails; 9.999 gives
// 1000 and passes.
bool doubleInBounds(double v, double low, double high)
{
    return !(std::floor(v * 100) < std::floor(low * 100) || std::ceil(v * 100) > std::ceil(high * 100));
}

// Text that reads as a number converts too: "12" gives 12. That is why accepted also asks isNumber
// before it takes an integer.
std::optional<int64_t> integerOf(const QVariant& value)
{
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int64_t(v);
}

// Takes exactly four numbers in the order red, green, blue, alpha; a single bad component refuses
// the whole colour.
std::optional<MeterColor> colorOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList parts = value.toList();
    if (parts.size() != 4)
        return std::nullopt;
    double c[4];
    for (int i = 0; i < 4; ++i) {
        if (!isNumber(parts[i]) || parts[i].typeId() == QMetaType::Bool)
            return std::nullopt;
        c[i] = parts[i].toDouble();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(c[i] >= 0.0 && c[i] <= 1.0))
            return std::nullopt;
    }
    return MeterColor{c[0], c[1], c[2], c[3]};
}

// The inverse of colorOf: both must keep the same order of components. The doubles are stored
// unrounded, so a colour read back compares equal to the one saved.
QVariant colorValue(const MeterColor& color) { return QVariantList{color.red, color.green, color.blue, color.alpha}; }

// The stored value as its setting accepts it, or nothing when it is of another kind or out of
// its bounds.
std::optional<QVariant> accepted(const Setting& s, const QVariant& value)
{
    // Each case returns the value converted to the type that the savers store, so a moved setting
    // looks like a saved one. Bool and String take only their exact type, where loadBoolPref and
    // loadStringPref convert whatever is stored.
    switch (s.kind) {
    case Kind::Double:
        if (isNumber(value) && value.typeId() != QMetaType::Bool && doubleInBounds(value.toDouble(), s.low, s.high))
            return value.toDouble();
        return std::nullopt;
    case Kind::Int:
        if (const auto v = integerOf(value); v && isNumber(value) && *v >= int64_t(s.low) && *v <= int64_t(s.high))
            return qlonglong(*v);
        return std::nullopt;
    case Kind::Flags:
        // The mask 0xF permits 0 to 15. A stored 19 (0x13) leaves bit 0x10 and is refused, and a
        // negative number becomes a huge unsigned one whose high bits fail the same test.
        if (const auto v = integerOf(value); v && isNumber(value) && (uint64_t(*v) & ~uint64_t(s.high)) == 0)
            return qlonglong(*v);
        return std::nullopt;
    case Kind::Bool:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        return std::nullopt;
    case Kind::String:
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        return std::nullopt;
    case Kind::Color:
        if (const auto c = colorOf(value))
            return colorValue(*c);
        return std::nullopt;
    }
    return std::nullopt;
}

// Expects a value that accepted has already passed, so the conversions here cannot fail. Colours
// compare with colorDefault because their rows leave defaultValue empty.
bool isDefault(const Setting& s, const QVariant& value)
{
    if (s.kind == Kind::Color)
        return colorOf(value) == s.colorDefault;
    if (s.kind == Kind::Double)
        return value.toDouble() == s.defaultValue.toDouble();
    if (s.kind == Kind::Int || s.kind == Kind::Flags)
        return value.toLongLong() == s.defaultValue.toLongLong();
    return value == s.defaultValue;
}

} // namespace

MenuMeterDefaults::MenuMeterDefaults(UserDefaults& defaults) : m_defaults(defaults) {}

// A missing or non-numeric value answers the default and leaves the store alone; only a number out
// of bounds is overwritten. For CPUInterval, a stored 20.0 is replaced by 1.0 and 1.0 is returned.
double MenuMeterDefaults::loadDoublePref(const QString& key, double low, double high, double defaultValue)
{
    const QVariant stored = m_defaults.objectForKey(key);
    if (!isNumber(stored))
        return defaultValue;
    const double v = stored.toDouble();
    if (doubleInBounds(v, low, high))
        return v;
    m_defaults.setObject(key, defaultValue);
    return defaultValue;
}

// Bounds are inclusive, and unlike loadDoublePref this never writes back: a stored 99 for
// CPUHorizontalRows, whose range is 1 to 8, answers 2 and stays stored.
int64_t MenuMeterDefaults::loadIntPref(const QString& key, int64_t low, int64_t high, int64_t defaultValue)
{
    const QVariant stored = m_defaults.objectForKey(key);
    if (!stored.isValid())
        return defaultValue;
    const int64_t v = integerOf(stored).value_or(0);
    return v < low || v > high ? defaultValue : v;
}

uint32_t MenuMeterDefaults::loadBitFlagPref(const QString& key, uint32_t validFlags, uint32_t defaultValue)
{
    const QVariant stored = m_defaults.objectForKey(key);
    if (!stored.isValid())
        return defaultValue;
    const int64_t v = integerOf(stored).value_or(0);
    // The unsigned 64-bit cast keeps the high bits of v in the test, so the narrowing to uint32_t
    // is reached only by values that fit the mask.
    return (uint64_t(v) & ~uint64_t(validFlags)) != 0 ? defaultValue : uint32_t(v);
}

bool MenuMeterDefaults::loadBoolPref(const QString& key, bool defaultValue)
{
    const QVariant stored = m_defaults.objectForKey(key);
    return stored.isValid() ? stored.toBool() : defaultValue;
}

MeterColor MenuMeterDefaults::loadColorPref(const QString& key, const MeterColor& defaultValue)
{
    // A missing key gives an invalid value, which colorOf refuses like any other non-list, so
    // absent and malformed colours both end at the default.
    return colorOf(m_defaults.objectForKey(key)).value_or(defaultValue);
}

QString MenuMeterDefaults::loadStringPref(const QString& key, const QString& defaultValue)
{
    const QVariant stored = m_defaults.objectForKey(key);
    // Only an absent key answers the default; a stored empty string is returned as it is.
    return stored.isValid() ? stored.toString() : defaultValue;
}

void MenuMeterDefaults::saveColorPref(const QString& key, const MeterColor& color)
{
    m_defaults.setObject(key, colorValue(color));
}

// Defines a getter and saver pair. The name must be a string literal, as QStringLiteral requires.
// The getter applies the table's bounds and the saver does not: after saveCpuMenuWidth(500),
// cpuMenuWidth answers 120 because 500 is above 400.
#define POMVEX_INT_SETTING(getter, saver, name)                                                              \
    int MenuMeterDefaults::getter()                                                                          \
    {                                                                                                        \
        const Setting& s = setting(name);                                                                    \
        return int(loadIntPref(s.key, int64_t(s.low), int64_t(s.high), s.defaultValue.toLongLong()));        \
    }                                                                                                        \
    void MenuMeterDefaults::saver(int value) { m_defaults.setObject(QStringLiteral(name), qlonglong(value)); }

#define POMVEX_BOOL_SETTING(getter, saver, name)                                                             \
    bool MenuMeterDefaults::getter() { return loadBoolPref(QStringLiteral(name), setting(name).defaultValue.toBool()); } \
    void MenuMeterDefaults::saver(bool value) { m_defaults.setObject(QStringLiteral(name), value); }

// Takes the default from colorDefault, since defaultValue is empty in a colour row.
#define POMVEX_COLOR_SETTING(getter, saver, name)                                                            \
    MeterColor MenuMeterDefaults::getter() { return loadColorPref(QStringLiteral(name), setting(name).colorDefault); } \
    void MenuMeterDefaults::saver(const MeterColor& color) { saveColorPref(QStringLiteral(name), color); }

double MenuMeterDefaults::cpuInterval()
{
    const Setting& s = setting("CPUInterval");
    return loadDoublePref(s.key, s.low, s.high, s.defaultValue.toDouble());
}

void MenuMeterDefaults::saveCpuInterval(double seconds) { m_defaults.setObject(QStringLiteral("CPUInterval"), seconds); }

uint32_t MenuMeterDefaults::cpuDisplayMode()
{
    const Setting& s = setting("CPUDisplayMode");
    // The mask is the same constant that the table holds as this row's high, so loading and moving
    // accept the same flags.
    return loadBitFlagPref(s.key, kValidDisplayFlags, uint32_t(s.defaultValue.toLongLong()));
}

void MenuMeterDefaults::saveCpuDisplayMode(uint32_t flags)
{
    // A qlonglong holds every uint32_t without changing its sign.
    m_defaults.setObject(QStringLiteral("CPUDisplayMode"), qlonglong(flags));
}

// The key text, not the method name, ties each pair to its row, and the two often differ. A
// mistyped key still compiles and aborts only when the getter runs.
POMVEX_INT_SETTING(cpuPercentDisplay, saveCpuPercentDisplay, "CPUPercentDisplayMode")
POMVEX_INT_SETTING(cpuMaxProcessCount, saveCpuMaxProcessCount, "CPUMaxProcessCount")
POMVEX_INT_SETTING(cpuGraphLength, saveCpuGraphLength, "CPUGraphLength")
POMVEX_INT_SETTING(cpuHorizontalRows, saveCpuHorizontalRows, "CPUHorizontalRows")
POMVEX_INT_SETTING(cpuMenuWidth, saveCpuMenuWidth, "CPUMenuWidth")
POMVEX_BOOL_SETTING(cpuAvgAllProcs, saveCpuAvgAllProcs, "CPUAverageMultiProcs")
POMVEX_BOOL_SETTING(cpuSumAllProcsPercent, saveCpuSumAllProcsPercent, "CPUSumAllProcsPercent")
POMVEX_BOOL_SETTING(cpuAvgLowerHalfProcs, saveCpuAvgLowerHalfProcs, "CPUAverageLowerHalfProcs")
POMVEX_BOOL_SETTING(cpuSortByUsage, saveCpuSortByUsage, "CPUSortByUsage")
POMVEX_BOOL_SETTING(cpuPowerMate, saveCpuPowerMate, "CPUPowerMate")
POMVEX_INT_SETTING(cpuPowerMateMode, saveCpuPowerMateMode, "CPUPowerMateMode")
POMVEX_INT_SETTING(cpuTemperatureUnit, saveCpuTemperatureUnit, "CPUTemperatureUnit")
POMVEX_BOOL_SETTING(cpuShowTemperature, saveCpuTemperature, "CPUTemperature")
POMVEX_COLOR_SETTING(cpuSystemColor, saveCpuSystemColor, "CPUSystemColor")
POMVEX_COLOR_SETTING(cpuUserColor, saveCpuUserColor, "CPUUserColor")
POMVEX_COLOR_SETTING(cpuTemperatureColor, saveCpuTemperatureColor, "CPUTemperatureColor")

QString MenuMeterDefaults::cpuTemperatureSensor()
{
    return loadStringPref(QStringLiteral("CPUTemperatureSensor"), kDefaultSensor);
}

void MenuMeterDefaults::saveCpuTemperatureSensor(const QString& sensor)
{
    m_defaults.setObject(QStringLiteral("CPUTemperatureSensor"), sensor);
}

void MenuMeterDefaults::movePreferencesIfNecessary(const QString& preferencesFolder, FileOperations& files)
{
    // An absent marker converts to false, so the first run goes on.
    if (m_defaults.objectForKey(kMovedMarker).toBool())
        return;
    const QString path = preferencesFolder + QLatin1Char('/') + kOldDomain + QStringLiteral(".plist");
    if (files.itemStatus(path, nullptr, nullptr)) {
        const std::optional<QVariantMap> old = PropertyList::readDictionary(path);
        if (!old) {
            writeLog(QStringLiteral("error reading old pref plist: %1").arg(QStringLiteral("not a readable property list")));
        } else {
            QVariantMap copied;
            // Walks the table rather than the file, so unknown keys in the old file are ignored.
            // With CPUMenuWidth 500, CPUGraphLength 33 and CPUInterval 2.5 stored there, 500 is
            // out of bounds, 33 is the default, and only 2.5 is copied.
            for (const Setting& s : settings()) {
                const auto found = old->constFind(s.key);
                if (found == old->cend())
                    continue;
                writeLog(QStringLiteral("migrating %1").arg(s.key));
                const std::optional<QVariant> value = accepted(s, *found);
                if (!value) // of another kind or out of bounds: the setting keeps its default
                    continue;
                // A default needs no copy because the loaders answer it for an absent key.
                if (isDefault(s, *value)) {
                    writeLog(QStringLiteral("\t%1 has default value; no need to copy").arg(s.key));
                } else {
                    writeLog(QStringLiteral("\t%1 has non-default value; copying").arg(s.key));
                    copied.insert(s.key, *value);
                }
            }
            if (!copied.isEmpty())
                m_defaults.setObjects(copied);
        }
    }
    // Set last, and also when the old file is absent or unreadable, so neither case is tried again
    // at the next start.
    m_defaults.setObject(kMovedMarker, true);
}
