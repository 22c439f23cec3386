#include "Platform/PropertyList.h"
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"
#include "support/HostileEntries.h"
#include "support/QtPrinters.h"
#include "support/QuickSwitchHarness.h"

#include <gtest/gtest.h>

using Host = PreferenceDomains::Host;

namespace {

const QString kHostFile = QStringLiteral("ByHost/com.apple.notificationcenterui.TESTHOST.plist");

// A key's value as a test writes it: absent, or one of the types a preference file may hold.
struct Stored {
    const char* name;
    QVariant value; // invalid: the key is absent
};

const Stored kValues[] = {
    {"absent", QVariant()}, {"true", true}, {"false", false}, {"1", qint64(1)}, {"0", qint64(0)},
    {"text YES", QStringLiteral("YES")},
};

void store(QuickSwitchHarness& h, const QString& domain, const QString& key, const QVariant& value, Host host)
{
    h.home.makeDir("Library/Preferences/ByHost");
    QVariantMap entries{{"Unrelated", QStringLiteral("kept")}};
    if (value.isValid())
        entries.insert(key, value);
    ASSERT_TRUE(PropertyList::writeFile(h.preferences.filePath(domain, host), entries));
}

} // namespace

// Each preference switch: what its reader shows and what a press writes, for every kind of value the
// key may hold. The file's other keys stay.
TEST(QuickActionSwitches, PreferenceSwitchesReadAndFlipByTheirKeysRules)
{
    struct Case {
        QuickSwitchId id;
        const char* domain;
        const char* key;
        Host host;
        bool shown[6];   // the state shown for absent, true, false, 1, 0, "YES"
        bool written[6]; // the key after a press from that state
    };
    const Case cases[] = {
        // Icons count as hidden only for false or 0; a press inverts a boolean or a number, and
        // writes false (hides) for anything else.
        {QuickSwitchId::DesktopIcons, "com.apple.finder", "CreateDesktop", Host::Any,
         {false, false, true, false, true, false}, {false, false, true, false, true, false}},
        // Hidden files show for true or non-zero; a press writes false then, true otherwise.
        {QuickSwitchId::HiddenFiles, "com.apple.finder", "AppleShowAllFiles", Host::Any,
         {false, true, false, true, false, false}, {true, false, true, false, true, true}},
        // Do-not-disturb reads and flips this host's file.
        {QuickSwitchId::DoNotDisturb, "com.apple.notificationcenterui", "doNotDisturb", Host::Current,
         {false, true, false, true, false, false}, {true, false, true, false, true, true}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(c.key) + " " + kValues[i].name);
            QuickSwitchHarness h;
            QuickActionSwitches switches(h.services());
            store(h, c.domain, c.key, kValues[i].value, c.host);
            EXPECT_EQ(switches.read(c.id), (QuickSwitchState{true, c.shown[i]}));

            const std::optional<bool> after = switches.press(c.id, c.shown[i]);
            const QVariantMap file = *PropertyList::readDictionary(h.preferences.filePath(c.domain, c.host));
            EXPECT_EQ(file.value(c.key), QVariant(c.written[i]));
            EXPECT_EQ(file.value("Unrelated"), QVariant(QStringLiteral("kept")));
            EXPECT_EQ(after, switches.read(c.id).on);
        }
    }
}

TEST(QuickActionSwitches, DockHidingFollowsTheButtonAndReadsTrueOrNonZero)
{
    for (const Stored& v : kValues) {
        SCOPED_TRACE(v.name);
        QuickSwitchHarness h;
        QuickActionSwitches switches(h.services());
        store(h, "com.apple.dock", "autohide", v.value, Host::Any);
        const bool hidden = v.value.typeId() == QMetaType::Bool ? v.value.toBool()
                          : v.value.typeId() == QMetaType::LongLong ? v.value.toLongLong() != 0 : false;
        EXPECT_EQ(switches.read(QuickSwitchId::DockHiding), (QuickSwitchState{true, hidden}));
    }
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    EXPECT_EQ(switches.press(QuickSwitchId::DockHiding, false), std::optional<bool>(true));
    EXPECT_EQ(h.preferences.value("com.apple.dock", "autohide", Host::Any), QVariant(true));
    EXPECT_EQ(switches.press(QuickSwitchId::DockHiding, true), std::optional<bool>(false));
    EXPECT_EQ(h.preferences.value("com.apple.dock", "autohide", Host::Any), QVariant(false));
}

// The start is kept as a date value, as the notification centre keeps it, not as a text.
TEST(QuickActionSwitches, DoNotDisturbOnStampsItsStartAsADate)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    // No file of this host yet: off, and a press turns it on.
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, false), std::optional<bool>(true));
    QVariantMap file = *PropertyList::readDictionary(h.preferenceFile(kHostFile));
    EXPECT_EQ(file.value("doNotDisturb"), QVariant(true));
    const QVariant date = file.value("doNotDisturbDate");
    EXPECT_EQ(date.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(date.toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9), QTimeZone::utc()));
    EXPECT_TRUE(TempHome::readFileAt(h.preferenceFile(kHostFile)).contains("<date>2026-03-01T08:05:09Z</date>"));

    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, true), std::optional<bool>(false));
    file = *PropertyList::readDictionary(h.preferenceFile(kHostFile));
    EXPECT_EQ(file.value("doNotDisturb"), QVariant(false));
}

// The state a press inverts comes from exactly this host's file: a backup copy, an editor's file or
// another host's file whose name holds the domain decides nothing, and none of them is written.
TEST(QuickActionSwitches, DoNotDisturbDecidesByThisHostsFileOnly)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    h.home.makeDir("Library/Preferences/ByHost");
    const QString byHost = h.preferenceFile("ByHost/");
    ASSERT_TRUE(PropertyList::writeFile(byHost + "com.apple.notificationcenterui.TESTHOST.plist",
                                        QVariantMap{{"doNotDisturb", true}}));
    const QStringList decoys{"com.apple.notificationcenterui.TESTHOST.plist~", "zz.com.apple.notificationcenterui.plist",
                             "com.apple.notificationcenterui.OTHERHOST.plist"};
    for (const QString& decoy : decoys)
        ASSERT_TRUE(PropertyList::writeFile(byHost + decoy, QVariantMap{{"doNotDisturb", false}}));

    EXPECT_EQ(switches.read(QuickSwitchId::DoNotDisturb), (QuickSwitchState{true, true}));
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, true), std::optional<bool>(false));
    EXPECT_EQ(PropertyList::readDictionary(byHost + "com.apple.notificationcenterui.TESTHOST.plist")->value("doNotDisturb"),
              QVariant(false));
    for (const QString& decoy : decoys)
        EXPECT_EQ(*PropertyList::readDictionary(byHost + decoy), (QVariantMap{{"doNotDisturb", false}})) << decoy.toStdString();
}

// A preference file that is there but cannot be read is neither replaced nor decides a flip: the
// switch stays as it was.
TEST(QuickActionSwitches, AnUnreadablePreferenceFileLeavesTheSwitchAsItWas)
{
    struct Case {
        QuickSwitchId id;
        const char* file;
    };
    const Case cases[] = {{QuickSwitchId::DesktopIcons, "com.apple.finder.plist"},
                          {QuickSwitchId::HiddenFiles, "com.apple.finder.plist"},
                          {QuickSwitchId::DockHiding, "com.apple.dock.plist"},
                          {QuickSwitchId::DoNotDisturb, "ByHost/com.apple.notificationcenterui.TESTHOST.plist"}};
    const QByteArray damaged("bplist00\x01\x02 damaged");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QuickSwitchHarness h;
        QuickActionSwitches switches(h.services());
        const QString path = h.preferenceFile(c.file);
        TempHome::writeFileAt(path, damaged);
        EXPECT_EQ(switches.press(c.id, false), std::nullopt);
        EXPECT_EQ(TempHome::readFileAt(path), damaged);
    }
}

TEST(QuickActionSwitches, DarkModeOnAMacReadsEitherHostAndWritesBoth)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
    EXPECT_FALSE(switches.isDarkModeEnabled());

    // "dark" in lower case on this host only counts.
    store(h, "Apple Global Domain", "AppleInterfaceStyle", QStringLiteral("dark"), Host::Current);
    EXPECT_TRUE(switches.isDarkModeEnabled());

    EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, true), std::optional<bool>(false));
    for (const QString& file : {QStringLiteral(".GlobalPreferences.plist"),
                                QStringLiteral("ByHost/.GlobalPreferences.TESTHOST.plist")}) {
        const QVariantMap global = *PropertyList::readDictionary(h.preferenceFile(file));
        EXPECT_FALSE(global.contains("AppleInterfaceStyle")) << file.toStdString();
        EXPECT_EQ(global.value("AppleInterfaceStyleSwitchesAutomatically"), QVariant(false)) << file.toStdString();
    }
    EXPECT_EQ(PropertyList::readDictionary(h.preferenceFile("ByHost/.GlobalPreferences.TESTHOST.plist"))
                   ->value("Unrelated"), QVariant(QStringLiteral("kept")));
    EXPECT_FALSE(switches.isDarkModeEnabled());

    EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, false), std::optional<bool>(true));
    EXPECT_EQ(h.preferences.value("Apple Global Domain", "AppleInterfaceStyle", Host::Any), QVariant("Dark"));
    EXPECT_EQ(h.preferences.value("Apple Global Domain", "AppleInterfaceStyle", Host::Current), QVariant("Dark"));
    // The desktop is asked to follow, with the value as its own argument.
    EXPECT_TRUE(h.tools.calls().contains("/usr/bin/gsettings set org.gnome.desktop.interface color-scheme default"));
    EXPECT_TRUE(h.tools.calls().contains("/usr/bin/gsettings set org.gnome.desktop.interface color-scheme prefer-dark"));
}

// The new look counts once the desktop or either of the global domain's files took it; when none
// did, the switch answers nothing and stays as it was.
TEST(QuickActionSwitches, DarkModeCountsOnlyWhenSomethingTookTheChange)
{
    const ProcessResult failed = FakeToolRunner::failed("No such schema\n");
    const QByteArray damaged("bplist00\x01\x02 damaged");
    const struct {
        const char* name;
        bool desktopTakes;
        bool filesTake;
        std::optional<bool> answer;
    } cases[] = {
        {"both", true, true, true},
        {"the desktop only", true, false, true},
        {"the files only", false, true, true},
        {"neither", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSwitchHarness h;
        QuickActionSwitches switches(h.services());
        h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
        if (!c.desktopTakes)
            h.tools.answer("gsettings set", failed);
        const QStringList files{h.preferenceFile(".GlobalPreferences.plist"),
                                h.preferenceFile("ByHost/.GlobalPreferences.TESTHOST.plist")};
        if (!c.filesTake)
            for (const QString& file : files)
                TempHome::writeFileAt(file, damaged);
        EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, false), c.answer);
        if (!c.filesTake) {
            for (const QString& file : files)
                EXPECT_EQ(TempHome::readFileAt(file), damaged);
        }
    }
}

TEST(QuickActionSwitches, BeforeTenFourteenNightShiftIsUnavailableAndDarkModeChangesNothing)
{
    QuickSwitchHarness h(true, 1013);
    QuickActionSwitches switches(h.services());
    EXPECT_EQ(switches.read(QuickSwitchId::NightShift), (QuickSwitchState{false, false}));
    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, false), std::nullopt);
    EXPECT_TRUE(h.startedPrograms().isEmpty());

    // There is no dark look to switch: nothing took a change, so the switch stays as it was.
    EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, false), std::nullopt);
    EXPECT_FALSE(exists(h.preferenceFile(".GlobalPreferences.plist")));
    EXPECT_TRUE(h.tools.calls().isEmpty());

    QuickSwitchHarness later(true, 1014);
    EXPECT_TRUE(QuickActionSwitches(later.services()).read(QuickSwitchId::NightShift).available);
}

// Twice: the flag in the program's settings file flips (its other keys stay) and glowset starts with
// "50", then "0".
TEST(QuickActionSwitches, NightShiftFlipsItsSettingAndStartsGlowset)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    TempHome::writeFileAt(h.settingsPath());
    ASSERT_TRUE(PropertyList::writeFile(h.settingsPath(), QVariantMap{{"IsFristTime", QStringLiteral("1")}}));
    EXPECT_EQ(switches.read(QuickSwitchId::NightShift), (QuickSwitchState{true, false}));

    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, false), std::optional<bool>(true));
    EXPECT_EQ(*PropertyList::readDictionary(h.settingsPath()),
              (QVariantMap{{"IsFristTime", QStringLiteral("1")}, {"openNight", true}}));
    EXPECT_EQ(switches.read(QuickSwitchId::NightShift), (QuickSwitchState{true, true}));

    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, true), std::optional<bool>(false));
    EXPECT_EQ(*PropertyList::readDictionary(h.settingsPath()),
              (QVariantMap{{"IsFristTime", QStringLiteral("1")}, {"openNight", false}}));
    EXPECT_EQ(h.startedPrograms(), (QStringList{"/opt/pomvex/Resources/glowset 50", "/opt/pomvex/Resources/glowset 0"}));
}

// Night shift changes nothing where it cannot act or its state cannot be kept: on a desktop whose
// night light glowset cannot switch (no GNOME) it is unavailable; a settings file that cannot be
// read is not replaced (it holds the first-launch flag too); a glowset that cannot start leaves the
// flag as it was.
TEST(QuickActionSwitches, NightShiftChangesNothingWhereItCannotAct)
{
    const ProcessResult noSchema = FakeToolRunner::failed("No such schema “org.gnome.settings-daemon.plugins.color”\n");
    for (bool systemReadsDomains : {true, false}) {
        SCOPED_TRACE(systemReadsDomains ? "a Mac" : "a Linux desktop");
        QuickSwitchHarness h(systemReadsDomains);
        QuickActionSwitches switches(h.services());
        h.tools.answer("gsettings list-keys", noSchema);
        EXPECT_EQ(switches.read(QuickSwitchId::NightShift), (QuickSwitchState{false, false}));
        EXPECT_EQ(switches.press(QuickSwitchId::NightShift, false), std::nullopt);
        EXPECT_TRUE(h.startedPrograms().isEmpty());
        EXPECT_TRUE(h.tools.calls().contains("/usr/bin/gsettings list-keys org.gnome.settings-daemon.plugins.color"));
    }

    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    const QByteArray damaged("<?xml version=\"1.0\"?><plist><dict><key>IsFristTime</key><string>1</str");
    TempHome::writeFileAt(h.settingsPath(), damaged);
    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, false), std::nullopt);
    EXPECT_EQ(TempHome::readFileAt(h.settingsPath()), damaged);
    EXPECT_TRUE(h.startedPrograms().isEmpty());

    QuickSwitchHarness noGlowset;
    noGlowset.programsStart = false;
    QuickActionSwitches withoutGlowset(noGlowset.services());
    TempHome::writeFileAt(noGlowset.settingsPath());
    ASSERT_TRUE(PropertyList::writeFile(noGlowset.settingsPath(), QVariantMap{{"openNight", false}}));
    EXPECT_EQ(withoutGlowset.press(QuickSwitchId::NightShift, false), std::nullopt);
    EXPECT_EQ(*PropertyList::readDictionary(noGlowset.settingsPath()), (QVariantMap{{"openNight", false}}));
}
TEST(QuickActionSwitches, ToolsRunWithArgumentVectors)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    h.tools.answer("bluetoothctl show", FakeToolRunner::printed("Controller 00:11:22:33:44:55 (public)\n\tPowered: yes\n"));
    EXPECT_EQ(switches.read(QuickSwitchId::Bluetooth), (QuickSwitchState{true, true}));
    EXPECT_EQ(switches.press(QuickSwitchId::Bluetooth, true), std::optional<bool>(false));
    EXPECT_EQ(switches.press(QuickSwitchId::Bluetooth, false), std::optional<bool>(true));
    EXPECT_EQ(switches.press(QuickSwitchId::ScreenSaver, false), std::optional<bool>(false));
    EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, false), std::optional<bool>(true));
    EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, true), std::optional<bool>(false));
    EXPECT_EQ(h.tools.calls(), (QStringList{
                                   "/usr/bin/bluetoothctl show",
                                   "/usr/bin/bluetoothctl power off",
                                   "/usr/bin/bluetoothctl power on",
                                   "/usr/bin/xdg-screensaver activate",
                                   QStringLiteral("/usr/bin/systemd-inhibit --what=idle --who=Pomvex "
                                                  "--why=PreventUserIdleDisplaySleep --mode=block /usr/bin/tail "
                                                  "--pid=%1 -f /dev/null")
                                       .arg(qint64(::getpid())),
                                   "/usr/bin/systemd-inhibit --list --no-pager --no-legend",
                               }));
    EXPECT_EQ(h.tools.running("systemd-inhibit"), 0);
}

// Sleep prevention is on only once logind lists the inhibitor's lock. A systemd-inhibit that
// cannot start, that ends at once (no logind, refused by polkit) or whose lock never shows up is
// off, and nothing is left running.
TEST(QuickActionSwitches, SleepPreventionCountsOnlyAHeldLock)
{
    const ProcessResult refused = FakeToolRunner::failed("Failed to inhibit: Access denied\n");
    const struct {
        const char* name;
        std::optional<ProcessResult> inhibitor; // nothing: the tool runs and holds
        std::optional<ProcessResult> list;      // nothing: logind lists what runs
        std::optional<bool> answer;
    } cases[] = {
        {"held", std::nullopt, std::nullopt, true},
        {"not started", FakeToolRunner::notStarted(), std::nullopt, std::nullopt},
        {"refused at once", refused, std::nullopt, std::nullopt},
        {"never listed", std::nullopt, FakeToolRunner::printed("NetworkManager 0 root 612 NetworkManager sleep x delay\n"),
         std::nullopt},
        {"no list", std::nullopt, refused, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSwitchHarness h(false);
        QuickActionSwitches switches(h.services());
        if (c.inhibitor)
            h.tools.answer("systemd-inhibit --what=idle", *c.inhibitor);
        if (c.list)
            h.tools.answer("systemd-inhibit --list", *c.list);
        EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, false), c.answer);
        EXPECT_EQ(h.tools.running("systemd-inhibit"), c.answer ? 1 : 0);
        if (!c.answer)
            continue;
        // Pressed on while held: still the one hold. Off: let go.
        EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, false), std::optional<bool>(true));
        EXPECT_EQ(h.tools.count("/usr/bin/systemd-inhibit --what=idle"), 1);
        EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, true), std::optional<bool>(false));
        EXPECT_EQ(h.tools.running("systemd-inhibit"), 0);
    }
}

// A tool that does not start, fails or is late changes nothing the switch shows.
TEST(QuickActionSwitches, AToolThatFailsLeavesTheSwitchAsItWas)
{
    const std::pair<const char*, ProcessResult> failures[] = {
        {"not started", FakeToolRunner::notStarted()},
        {"late", FakeToolRunner::late()},
        {"failed", FakeToolRunner::failed("No default controller available\n")},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        QuickSwitchHarness h(false);
        QuickActionSwitches switches(h.services());
        for (const char* tool : {"bluetoothctl", "gsettings", "systemd-inhibit", "xdg-screensaver"})
            h.tools.answer(tool, failure);
        EXPECT_EQ(switches.press(QuickSwitchId::Bluetooth, false), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::Bluetooth, true), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, false), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, false), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::ScreenSaver, false), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, false), std::nullopt);
        // Each says why the change did not take.
        const std::pair<QuickSwitchId, const char*> reasons[] = {
            {QuickSwitchId::Bluetooth, "蓝牙控制器没有响应。"},
            {QuickSwitchId::DarkMode, "桌面的外观设置无法更改。"},
            {QuickSwitchId::DoNotDisturb, "桌面的通知设置无法更改。"},
            {QuickSwitchId::ScreenSaver, "这台电脑上没有可以启动的屏幕保护程序。"},
            {QuickSwitchId::NightShift, "桌面没有可以切换的夜间模式。"},
            {QuickSwitchId::DockHiding, "这项设置只有 macOS 的访达和程序坞会读取。"},
        };
        for (const auto& [id, reason] : reasons) {
            QString whyNot;
            EXPECT_EQ(switches.press(id, false, &whyNot), std::nullopt) << quickSwitch(id).button;
            EXPECT_EQ(whyNot, reason) << quickSwitch(id).button;
        }
    }
}

// Whether a switch can act here is read with its state: Bluetooth needs a controller that answers.
TEST(QuickActionSwitches, BluetoothIsUnavailableWhereItCannotAct)
{
    const ProcessResult failed = FakeToolRunner::failed("No default controller available\n");
    const struct {
        const char* name;
        ProcessResult answer;
        QuickSwitchState bluetooth;
    } cases[] = {
        {"no tool", FakeToolRunner::notStarted(), {false, false}},
        {"fails", failed, {false, false}},
        {"late", FakeToolRunner::late(), {false, false}},
        {"says nothing of power", FakeToolRunner::printed("Waiting to connect to bluetoothd...\n"), {false, false}},
        {"powered off", FakeToolRunner::printed("Controller 00:11 (public)\n\tPowered: no\n"), {true, false}},
        {"powered on", FakeToolRunner::printed("Controller 00:11 (public)\n\tPowered: yes\n"), {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSwitchHarness h(false);
        QuickActionSwitches switches(h.services());
        h.tools.answer("bluetoothctl show", c.answer);
        EXPECT_EQ(switches.read(QuickSwitchId::Bluetooth), c.bluetooth);
    }
}

// The screen saver is available only where what xdg-screensaver's "activate" drives is there:
// xscreensaver, a desktop's screen saver service on the session bus, KDE's, or the X server's own
// through xset (on Xfce and where no known desktop runs). Its "status" answers yes even where
// "activate" fails for want of xset (exit status 4): it decides nothing. A press that fails says why.
TEST(QuickActionSwitches, TheScreenSaverIsAvailableOnlyWhereItsStartCanAct)
{
    const QString owner = QStringLiteral("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                         "org.freedesktop.DBus.GetNameOwner string:");
    const QMap<QString, QString> display{{"DISPLAY", ":0"}};
    const struct {
        const char* name;
        QMap<QString, QString> environment;
        QStringList answering; // the calls that answer; every other probe fails or is not there
        bool available;
    } cases[] = {
        {"no desktop, no xset", display, {}, false},
        {"no desktop, xset", display, {"xset q"}, true},
        {"xset without a display", {}, {"xset q"}, false},
        {"xscreensaver", {}, {"xscreensaver-command -version"}, true},
        {"GNOME's service", {{"XDG_CURRENT_DESKTOP", "GNOME"}}, {owner + "org.gnome.ScreenSaver"}, true},
        {"MATE's service", {{"XDG_CURRENT_DESKTOP", "MATE"}}, {owner + "org.mate.ScreenSaver"}, true},
        {"GNOME without its service", {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"DISPLAY", ":0"}}, {"xset q"}, false},
        {"GNOME told by its session manager", display, {owner + "org.gnome.SessionManager", "xset q"}, false},
        {"KDE", {{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "5"}}, {owner + "org.freedesktop.ScreenSaver"}, true},
        {"KDE 3", {{"XDG_CURRENT_DESKTOP", "KDE"}}, {owner + "org.freedesktop.ScreenSaver"}, false},
        {"Xfce", {{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0.0"}}, {"xset q"}, true},
        {"LXQt", {{"XDG_CURRENT_DESKTOP", "LXQt"}, {"DISPLAY", ":0"}}, {"xset q"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSwitchHarness h(false);
        h.environment = c.environment;
        QuickActionSwitches switches(h.services());
        h.tools.answer("xdg-screensaver status", FakeToolRunner::printed("enabled\n"));
        h.tools.answer("xdg-screensaver activate", c.available ? FakeToolRunner::printed({}) : FakeToolRunner::failed({}));
        h.tools.answer("xscreensaver-command", FakeToolRunner::notStarted());
        h.tools.answer("xset", FakeToolRunner::notStarted());
        h.tools.answer("dbus-send", FakeToolRunner::failed("Error org.freedesktop.DBus.Error.NameHasNoOwner\n"));
        for (const QString& call : c.answering)
            h.tools.answer(call, FakeToolRunner::printed(call.startsWith("xscreensaver") ? "XScreenSaver 6.06, Copyright\n" : ":1.42\n"));
        EXPECT_EQ(switches.read(QuickSwitchId::ScreenSaver), (QuickSwitchState{c.available, std::nullopt}));

        QString whyNot;
        EXPECT_EQ(switches.press(QuickSwitchId::ScreenSaver, false, &whyNot), c.available ? std::optional<bool>(false) : std::nullopt);
        EXPECT_EQ(whyNot, c.available ? "" : "这台电脑上没有可以启动的屏幕保护程序。");
    }
    // Without xdg-screensaver there is nothing to start it with.
    QuickSwitchHarness h(false);
    h.environment = display;
    QuickActionSwitches switches(h.services());
    h.tools.answer("xdg-screensaver", FakeToolRunner::notStarted());
    EXPECT_EQ(switches.read(QuickSwitchId::ScreenSaver), (QuickSwitchState{false, std::nullopt}));
}

// Sleep prevention is logind's lock: where no login manager answers it is unavailable, and a press
// that did not take says why.
TEST(QuickActionSwitches, SleepPreventionIsUnavailableWithoutALoginManager)
{
    const struct {
        const char* name;
        std::optional<ProcessResult> list; // nothing: logind lists what runs
        std::optional<ProcessResult> inhibitor; // nothing: the tool runs and holds
        bool available;
        const char* whyNot; // "": the hold is taken
    } cases[] = {
        {"logind answers", std::nullopt, std::nullopt, true, ""},
        {"no logind", FakeToolRunner::failed("Failed to list inhibitors: Could not activate remote peer.\n"),
         FakeToolRunner::failed("Failed to inhibit: Could not activate remote peer.\n"), false,
         "没有可以阻止休眠的登录管理器（logind）。"},
        {"no systemd-inhibit", FakeToolRunner::notStarted(), FakeToolRunner::notStarted(), false,
         "没有可以阻止休眠的登录管理器（logind）。"},
        {"refused", std::nullopt, FakeToolRunner::failed("Failed to inhibit: Access denied\n"), true,
         "登录管理器没有接受阻止休眠的请求。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSwitchHarness h(false);
        QuickActionSwitches switches(h.services());
        if (c.list)
            h.tools.answer("systemd-inhibit --list", *c.list);
        if (c.inhibitor)
            h.tools.answer("systemd-inhibit --what=idle", *c.inhibitor);
        EXPECT_EQ(switches.read(QuickSwitchId::SleepPrevention), (QuickSwitchState{c.available, std::nullopt}));
        QString whyNot;
        EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, false, &whyNot),
                  *c.whyNot ? std::nullopt : std::optional<bool>(true));
        EXPECT_EQ(whyNot, c.whyNot);
    }
}

// Where nothing reads the Mac's domains, do-not-disturb is the desktop's own switch: GNOME's
// notification banners, hidden while it is on. Without that setting it is unavailable.
TEST(QuickActionSwitches, DoNotDisturbOnALinuxDesktopIsItsBannersSetting)
{
    const QString banners = QStringLiteral("gsettings get org.gnome.desktop.notifications show-banners");
    QuickSwitchHarness h(false);
    QuickActionSwitches switches(h.services());
    h.tools.answer(banners, FakeToolRunner::printed("true\n"));
    EXPECT_EQ(switches.read(QuickSwitchId::DoNotDisturb), (QuickSwitchState{true, false}));
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, false), std::optional<bool>(true));
    EXPECT_EQ(h.tools.calls().last(), "/usr/bin/gsettings set org.gnome.desktop.notifications show-banners false");

    h.tools.answer(banners, FakeToolRunner::printed("false\n"));
    EXPECT_EQ(switches.read(QuickSwitchId::DoNotDisturb), (QuickSwitchState{true, true}));
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, true), std::optional<bool>(false));
    EXPECT_EQ(h.tools.calls().last(), "/usr/bin/gsettings set org.gnome.desktop.notifications show-banners true");
    EXPECT_FALSE(exists(h.home.file("Library/Preferences")));

    h.tools.answer(banners, FakeToolRunner::failed("No such schema “org.gnome.desktop.notifications”\n"));
    EXPECT_EQ(switches.read(QuickSwitchId::DoNotDisturb), (QuickSwitchState{false, false}));
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, false), std::nullopt);
    EXPECT_FALSE(h.tools.calls().last().startsWith("/usr/bin/gsettings set"));
}

// On a Linux desktop nothing reads the Mac's domains: the switches of Finder and the Dock are
// unavailable and write nothing; dark mode is the desktop's own look.
TEST(QuickActionSwitches, OnALinuxDesktopOnlyTheDesktopsCounterpartsAct)
{
    QuickSwitchHarness h(false, 1013);
    QuickActionSwitches switches(h.services());
    for (QuickSwitchId id : {QuickSwitchId::DesktopIcons, QuickSwitchId::HiddenFiles, QuickSwitchId::DockHiding}) {
        EXPECT_EQ(switches.read(id), (QuickSwitchState{false, false}));
        EXPECT_EQ(switches.press(id, false), std::nullopt);
    }
    h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
    h.tools.answer("gsettings get", FakeToolRunner::printed("'prefer-dark'\n"));
    for (QuickSwitchId id : {QuickSwitchId::DarkMode, QuickSwitchId::NightShift, QuickSwitchId::Bluetooth,
                             QuickSwitchId::SleepPrevention, QuickSwitchId::ScreenSaver})
        EXPECT_TRUE(switches.read(id).available) << quickSwitch(id).button;
    EXPECT_FALSE(exists(h.home.file("Library/Preferences")));

    EXPECT_EQ(switches.read(QuickSwitchId::DarkMode), (QuickSwitchState{true, true}));
    EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, true), std::optional<bool>(false));
    EXPECT_EQ(h.tools.calls().last(), "/usr/bin/gsettings set org.gnome.desktop.interface color-scheme default");
    EXPECT_FALSE(exists(h.home.file("Library/Preferences")));
}

// The desktop's tools as the program runs them: one that floods its output is stopped after a few
// KiB and counts as failed.
TEST(QuickActionSwitches, AToolThatFloodsItsOutputIsStopped)
{
    const ProcessResult result = LinuxDesktopSwitches::toolRunner()(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("head -c 1048576 /dev/zero; echo 'Powered: yes'")});
    EXPECT_TRUE(result.outputTooLarge);
    EXPECT_LE(result.output.size(), LinuxDesktopSwitches::kToolOutputBytes);

    QuickSwitchHarness h(false);
    QuickActionSwitches switches(h.services());
    h.tools.answer("bluetoothctl show", result);
    EXPECT_EQ(switches.read(QuickSwitchId::Bluetooth), (QuickSwitchState{false, false}));
}
