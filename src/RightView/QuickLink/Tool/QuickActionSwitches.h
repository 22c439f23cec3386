#pragma once

#include "RightView/QuickLink/Tool/QuickSwitch.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class DesktopSwitches;
class PreferenceDomains;
struct AppServices;

// The quick-action switches: reads each switch's state and runs a press, as the switch table
// (QuickSwitch) says. Synchronous: every call may read and write files or wait for a tool (at most
// the tool's time-out), so the page calls it off the main thread, one call per switch at a time.
class QuickActionSwitches
{
public:
    struct Services {
        PreferenceDomains* preferences = nullptr;
        std::shared_ptr<DesktopSwitches> desktop;
        std::function<QString()> settingsFile; // the program's per-user settings file
        // Starts a program with an argument vector and does not wait for it; false when it could
        // not be started.
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
        QString glowsetPath; // the night-shift program, beside the application's other resources
        std::function<int()> systemVersion; // major × 100 + minor
        std::function<QDateTime()> now;

        static Services from(const AppServices& app);
    };

    explicit QuickActionSwitches(Services services);

    // Whether the switch can act here: the settings only the system's applications read need a
    // system that reads the preference domains; on such a system, night shift needs 10.14 or later.
    bool isAvailable(QuickSwitchId id) const;

    // The switch's state; nothing for a switch whose state is not read (the screen saver, sleep
    // prevention, which only the page knows).
    std::optional<bool> read(QuickSwitchId id);

    // Runs a press of the switch whose button showed shownOn. Answers the state the switch is in
    // now, or nothing when it changed nothing (a tool that did not start, failed or was late, a
    // file that could not be read): the switch is then as it was.
    std::optional<bool> press(QuickSwitchId id, bool shownOn);

    // Whether the dark look is on: "AppleInterfaceStyle" of the global domain equal to "Dark"
    // (in any case) on any host, then on this host, then (from 10.14 on) the desktop's look. Where
    // nothing reads the preference domains only the desktop's look counts.
    bool isDarkModeEnabled();

    // "yyyy-MM-dd HH:mm:ss +000" in UTC, the form of "doNotDisturbDate".
    static QString doNotDisturbDateText(const QDateTime& time);

private:
    bool systemReadsDomains() const;
    std::optional<bool> readPreference(const QuickSwitch& entry) const;
    std::optional<bool> flipPreference(const QuickSwitch& entry, bool shownOn);
    std::optional<bool> flipDoNotDisturb(const QuickSwitch& entry);
    std::optional<bool> switchDarkMode();
    std::optional<bool> flipNightShift(const QuickSwitch& entry);
    std::optional<bool> readNightShift(const QuickSwitch& entry) const;

    Services m_services;
};
