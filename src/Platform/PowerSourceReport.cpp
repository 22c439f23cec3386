/*
 * Builds the battery report from the entries of one power-supply folder, each attribute being a
 * small text file. Mains and batteries are gathered in a single pass in name order; the battery
 * lines wait in a list because the first line of the report depends on all the entries. An
 * attribute that is missing or cannot be read comes back as an empty string, so it fails the
 * comparison or the number conversion that uses it and does not stop the report.
 */
#include "Platform/PowerSourceReport.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace {

QString readValue(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    // The kernel ends a value with a newline; without the trim a comparison such as the one with
    // "Mains" would not match.
    return QString::fromUtf8(file.read(256)).trimmed();
}

std::optional<double> number(const QString& folder, const char* name)
{
    bool ok = false;
    const double value = readValue(folder, name).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Hours to empty (discharging) or to full (charging), from energy or charge and their rate.
std::optional<double> hoursLeft(const QString& folder, bool charging)
{
    const auto fromPair = [&](const char* nowName, const char* fullName, const char* rateName) -> std::optional<double> {
        const std::optional<double> now = number(folder, nowName);
        const std::optional<double> rate = number(folder, rateName);
        // A rate of 0 would divide by zero, so an idle battery has no estimate.
        if (!now || !rate || *rate <= 0)
            return std::nullopt;
        if (!charging)
            return *now / *rate;
        const std::optional<double> full = number(folder, fullName);
        if (!full || *full < *now)
            return std::nullopt;
        return (*full - *now) / *rate;
    };
    // Amount and rate share a unit within a pair, so their quotient is in hours: an energy_now of
    // 40000000 at a power_now of 12500000 gives 3.2, shown as 3:12. The charge pair is tried only
    // when the energy pair gives nothing.
    if (const std::optional<double> hours = fromPair("energy_now", "energy_full", "power_now"))
        return hours;
    return fromPair("charge_now", "charge_full", "current_now");
}

QString timeText(double hours)
{
    // Rounds to whole minutes before splitting, so 1.995 hours becomes 120 minutes and shows as
    // 2:00, never as 1:60.
    const long minutes = long(hours * 60.0 + 0.5);
    return QString::asprintf("%ld:%02ld remaining", minutes / 60, minutes % 60);
}

} // namespace

QString PowerSourceReport::fromPowerSupplyFolder(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    bool mainsOnline = false;
    bool discharging = false;
    QStringList batteryLines;
    for (const QString& name : names) {
        const QString supply = folder + QLatin1Char('/') + name;
        const QString type = readValue(supply, "type");
        if (type == QLatin1String("Mains")) {
            if (readValue(supply, "online") == QLatin1String("1"))
                mainsOnline = true;
            continue;
        }
        // Only an explicit "0" means absent; a battery without a "present" file is kept.
        if (type != QLatin1String("Battery") || readValue(supply, "present") == QLatin1String("0"))
            continue;
        // Peripherals (a mouse, a headset) report a scope of "Device"; only the system's own count.
        if (readValue(supply, "scope") == QLatin1String("Device"))
            continue;
        const std::optional<double> capacity = number(supply, "capacity");
        if (!capacity)
            continue;
        const QString status = readValue(supply, "status");
        QString state;
        if (status == QLatin1String("Discharging")) {
            discharging = true;
            const std::optional<double> hours = hoursLeft(supply, false);
            state = QStringLiteral("discharging; ") + (hours ? timeText(*hours) : QStringLiteral("(no estimate)"));
        } else if (status == QLatin1String("Charging")) {
            const std::optional<double> hours = hoursLeft(supply, true);
            state = QStringLiteral("charging; ") + (hours ? timeText(*hours) : QStringLiteral("(no estimate)"));
        } else if (status == QLatin1String("Full")) {
            state = QStringLiteral("charged; 0:00 remaining");
        } else {
            // Takes every other status, a missing one included, and leaves the discharging flag
            // alone.
            state = QStringLiteral("AC attached; not charging");
        }
        // The number is the count of lines so far, so skipped supplies leave no gaps; the first
        // arg fills both places of %1.
        batteryLines.append(QStringLiteral(" -InternalBattery-%1 (id=%1)\t%2%; %3 present: true")
                                .arg(batteryLines.size())
                                .arg(long(*capacity))
                                .arg(state));
    }
    QString report = (mainsOnline || !discharging) ? QStringLiteral("Now drawing from 'AC Power'\n")
                                                   : QStringLiteral("Now drawing from 'Battery Power'\n");
    for (const QString& line : batteryLines)
        report += line + QLatin1Char('\n');
    return report;
}
