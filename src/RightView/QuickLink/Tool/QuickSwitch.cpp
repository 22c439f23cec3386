/*
 * Fixes at compile time how the quick-action switches look, where their state is read and what a
 * press does. The rows are constant data: callers walk them through the span or pick one by id,
 * then act on the row's read and toggle values. Picking by id is plain indexing, so it rests on
 * the row order, which is checked when the code is compiled.
 */
#include "RightView/QuickLink/Tool/QuickSwitch.h"

#include <array>

namespace {

using Host = PreferenceDomains::Host;
using Read = QuickSwitchRead;
using Toggle = QuickSwitchToggle;

// Fields a row leaves out keep the defaults of QuickSwitch, so a missing key normally means false.
// DesktopIcons reverses both defaults: with "CreateDesktop" absent the key means true, which is
// not its on value, so the switch is off; with the key false it is on. Usage event numbers do not
// follow the buttons: DockHiding is but_8 but quick_actions_2.
constexpr auto table = std::to_array<QuickSwitch>({
    {.id = QuickSwitchId::DesktopIcons, .title = "隐藏桌面图标", .button = "but_1", .usageEvent = "quick_actions_1",
     .iconOn = "ic_desk_off", .iconOff = "ic_desktop", .read = Read::Preference, .domain = "com.apple.finder",
     .key = "CreateDesktop", .onWhenKeyTrue = false, .keyMissingMeans = true, .toggle = Toggle::FlipPreference,
     .relaunchName = "Finder", .relaunchBundleId = "com.apple.finder", .onlyWhereSystemReadsDomains = true},
    {.id = QuickSwitchId::DarkMode, .title = "深色模式", .button = "but_2", .usageEvent = "quick_actions_3",
     .iconOn = "ic_dark", .iconOff = "ic_light", .read = Read::DarkLook, .domain = "Apple Global Domain",
     .key = "AppleInterfaceStyle", .toggle = Toggle::DarkMode},
    {.id = QuickSwitchId::HiddenFiles, .title = "显示隐藏文件", .button = "but_3", .usageEvent = "quick_actions_4",
     .iconOn = "ic_unhide", .iconOff = "ic_hide", .read = Read::Preference, .domain = "com.apple.finder",
     .key = "AppleShowAllFiles", .toggle = Toggle::FlipPreference, .relaunchName = "Finder",
     .relaunchBundleId = "com.apple.finder", .onlyWhereSystemReadsDomains = true},
    {.id = QuickSwitchId::ScreenSaver, .title = "屏幕保护", .button = "but_4", .usageEvent = "quick_actions_5",
     .iconOn = "", .iconOff = "", .icon = "ic_screensaver", .read = Read::Nothing, .toggle = Toggle::ScreenSaver},
    {.id = QuickSwitchId::SleepPrevention, .title = "防止休眠", .button = "but_5",
     .usageEvent = "quick_actions_6", .iconOn = "", .iconOff = "", .icon = "ic_coffee", .read = Read::PageFlag, .toggle = Toggle::SleepHold},
    {.id = QuickSwitchId::DoNotDisturb, .title = "勿扰模式", .button = "but_6", .usageEvent = "quick_actions_7",
     .iconOn = "ic_notice_close", .iconOff = "ic_notice", .read = Read::DoNotDisturb,
     .domain = "com.apple.notificationcenterui", .key = "doNotDisturb", .host = Host::Current,
     .toggle = Toggle::DoNotDisturb},
    {.id = QuickSwitchId::NightShift, .title = "夜览", .button = "but_7", .usageEvent = "quick_actions_8",
     .iconOn = "ic_Nighton", .iconOff = "ic_Night", .read = Read::NightShiftSetting, .key = "openNight",
     .toggle = Toggle::NightShift},
    {.id = QuickSwitchId::DockHiding, .title = "隐藏程序坞", .button = "but_8", .usageEvent = "quick_actions_2",
     .iconOn = "ic_dock_off", .iconOff = "ic_dock", .read = Read::Preference, .domain = "com.apple.dock",
     .key = "autohide", .toggle = Toggle::SetFromButton, .relaunchName = "Dock", .relaunchBundleId = "com.apple.dock",
     .onlyWhereSystemReadsDomains = true},
    {.id = QuickSwitchId::Bluetooth, .title = "蓝牙", .button = "but_9", .usageEvent = "quick_actions_9",
     .iconOn = "ic_bluetooth", .iconOff = "ic_bluetooth", .read = Read::BluetoothPower,
     .toggle = Toggle::BluetoothPower},
});

// Row i is the switch whose id is i, so an id picks its row.
constexpr bool rowsInIdOrder()
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].id != QuickSwitchId(i))
            return false;
    }
    return true;
}
// The check covers the rows present, so a new id needs its row added at the same position.
// Swapping HiddenFiles and ScreenSaver would put id 3 at index 2 and stop the build.
static_assert(rowsInIdOrder(), "the switch table's rows are in the order of QuickSwitchId");

} // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const QuickSwitch> quickSwitches() { return table; }

// There is no range check: id must be one of the enumerators.
const QuickSwitch& quickSwitch(QuickSwitchId id) { return table[std::size_t(id)]; }
