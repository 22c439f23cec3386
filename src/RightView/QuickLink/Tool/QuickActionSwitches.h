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

// What a switch shows: whether it can act here, and its state (nothing where no state is read: the
// screen saver, sleep prevention, which only the page knows).
struct QuickSwitchState {
    bool available = false;
    std::optional<bool> on;
    bool operator==(const QuickSwitchState&) const = default;
};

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

    // Whether the switch can act here, and its state. The settings only Finder and the Dock read
    // need a system that reads the preference domains; dark mode and do-not-disturb are the
    // domains' there and the desktop's own settings elsewhere (unavailable where the desktop has
    // none); night shift needs a desktop whose night light the night-shift program can switch (and
    // on a Mac 10.14 or later); Bluetooth a controller that answers; the screen saver one that
    // xdg-screensaver can drive; sleep prevention a login manager that can hold the lock.
    QuickSwitchState read(QuickSwitchId id);

    // Runs a press of the switch whose button showed shownOn. Answers the state the switch is in
    // now, or nothing when nothing took the change (a switch that cannot act here, a tool that did
    // not start, failed or was late, a file that could not be read or written, a hold that was not
    // taken): the switch is then as it was, and *whyNot (when given) says why, in a short Chinese
    // sentence.
    std::optional<bool> press(QuickSwitchId id, bool shownOn, QString* whyNot = nullptr);

    // Whether the dark look is on: "AppleInterfaceStyle" of the global domain equal to "Dark"
    // (in any case) on any host, then on this host, then (from 10.14 on) the desktop's look. Where
    // nothing reads the preference domains only the desktop's look counts.
    bool isDarkModeEnabled();

private:
    std::optional<bool> runPress(const QuickSwitch& entry, bool shownOn);
    // Why a press of the switch did not take, looked at after it failed.
    QString whyNotTaken(const QuickSwitch& entry);
    bool systemReadsDomains() const;
    bool nightShiftAvailable();
    std::optional<bool> readPreference(const QuickSwitch& entry) const;
    std::optional<bool> flipPreference(const QuickSwitch& entry, bool shownOn);
    std::optional<bool> flipDoNotDisturb(const QuickSwitch& entry);
    std::optional<bool> switchDarkMode();
    std::optional<bool> flipNightShift(const QuickSwitch& entry);
    std::optional<bool> readNightShift(const QuickSwitch& entry) const;

    Services m_services;
};
