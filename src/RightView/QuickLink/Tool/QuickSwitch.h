#pragma once

#include "Platform/PreferenceDomains.h"

#include <QString>
#include <span>

// The switches of the quick-actions page, in the order of their buttons and of the table's rows.
enum class QuickSwitchId {
    DesktopIcons,    // but_1: on = the desktop's icons hidden
    DarkMode,        // but_2: on = the dark look
    HiddenFiles,     // but_3: on = hidden files shown in Finder
    ScreenSaver,     // but_4: always shown off; a press starts the screen saver
    SleepPrevention, // but_5: on = the display's idle sleep held off
    DoNotDisturb,    // but_6: on = do-not-disturb
    NightShift,      // but_7: on = night shift
    DockHiding,      // but_8: on = the Dock hides itself
    Bluetooth,       // but_9: on = Bluetooth powered
};

// Where a switch's state comes from.
enum class QuickSwitchRead {
    Preference,       // a key of a preference domain (domain, key, host below)
    DarkLook,         // the global domain's "AppleInterfaceStyle" on either host, then the desktop's look
    DoNotDisturb,     // the key (domain, key, host below) where the system reads the domains, else
                      // the desktop's own setting
    NightShiftSetting, // "openNight" of the program's settings file
    BluetoothPower,   // the Bluetooth controller
    PageFlag,         // nothing to read: what the page last set (starts off)
    Nothing,          // no state: always shown off
};

// What a press does.
enum class QuickSwitchToggle {
    FlipPreference,  // writes the inverse of the key's meaning, then relaunches the application
    SetFromButton,   // writes the inverse of the state the button showed, then relaunches
    DoNotDisturb,    // flips by this host's file of the notification centre, stamping the start;
                     // where nothing reads the domains, flips the desktop's own setting
    DarkMode,        // the dark look on both hosts of the global domain and on the desktop
    NightShift,      // flips "openNight" and starts glowset with "0" or "50"
    BluetoothPower,  // powers the controller on or off
    SleepHold,       // holds off the display's idle sleep, or lets it go
    ScreenSaver,     // starts the screen saver
};

struct QuickSwitch {
    QuickSwitchId id;
    const char* title;  // the title under the icon (UTF-8): what the switch does when on
    const char* button; // the button's name
    const char* usageEvent;
    const char* iconOn;  // "" where the icon does not change with the state
    const char* iconOff;
    const char* icon = ""; // where the icon does not change with the state: the one it always shows

    QuickSwitchRead read;
    const char* domain = "";
    const char* key = "";
    PreferenceDomains::Host host = PreferenceDomains::Host::Any;
    bool onWhenKeyTrue = true; // false: the switch is on while the key holds false (or 0)
    bool keyMissingMeans = false; // the key's meaning when absent or neither a boolean nor a number

    QuickSwitchToggle toggle;
    const char* relaunchName = "";     // the application that reads the domain anew, by name
    const char* relaunchBundleId = ""; // and by bundle identifier

    // Only the system's applications read the setting (Finder, the Dock): where nothing reads the
    // preference domains the switch is unavailable.
    bool onlyWhereSystemReadsDomains = false;
};

// The button images: "Active" for on, "Disabled" for off.
inline constexpr const char* kQuickSwitchOnImage = "Active";
inline constexpr const char* kQuickSwitchOffImage = "Disabled";

// The table: one row per switch, in the order of QuickSwitchId. Its length is the number of switches;
// nothing else states it.
std::span<const QuickSwitch> quickSwitches();
const QuickSwitch& quickSwitch(QuickSwitchId id);
