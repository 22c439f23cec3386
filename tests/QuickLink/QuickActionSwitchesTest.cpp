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
            EXPECT_EQ(switches.read(c.id), std::optional<bool>(c.shown[i]));

            const std::optional<bool> after = switches.press(c.id, c.shown[i]);
            const QVariantMap file = *PropertyList::readDictionary(h.preferences.filePath(c.domain, c.host));
            EXPECT_EQ(file.value(c.key), QVariant(c.written[i]));
            EXPECT_EQ(file.value("Unrelated"), QVariant(QStringLiteral("kept")));
            EXPECT_EQ(after, switches.read(c.id));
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
        EXPECT_EQ(switches.read(QuickSwitchId::DockHiding), std::optional<bool>(hidden));
    }
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    EXPECT_EQ(switches.press(QuickSwitchId::DockHiding, false), std::optional<bool>(true));
    EXPECT_EQ(h.preferences.value("com.apple.dock", "autohide", Host::Any), QVariant(true));
    EXPECT_EQ(switches.press(QuickSwitchId::DockHiding, true), std::optional<bool>(false));
    EXPECT_EQ(h.preferences.value("com.apple.dock", "autohide", Host::Any), QVariant(false));
}

TEST(QuickActionSwitches, DoNotDisturbOnStampsItsStartInUtc)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    // No file of this host yet: off, and a press turns it on.
    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, false), std::optional<bool>(true));
    QVariantMap file = *PropertyList::readDictionary(h.preferenceFile(kHostFile));
    EXPECT_EQ(file.value("doNotDisturb"), QVariant(true));
    EXPECT_EQ(file.value("doNotDisturbDate"), QVariant(QStringLiteral("2026-03-01 08:05:09 +000")));

    EXPECT_EQ(switches.press(QuickSwitchId::DoNotDisturb, true), std::optional<bool>(false));
    file = *PropertyList::readDictionary(h.preferenceFile(kHostFile));
    EXPECT_EQ(file.value("doNotDisturb"), QVariant(false));

    const QDateTime evening(QDate(2026, 7, 4), QTime(23, 30, 0), QTimeZone(QByteArray("America/New_York")));
    EXPECT_EQ(QuickActionSwitches::doNotDisturbDateText(evening), "2026-07-05 03:30:00 +000");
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

    EXPECT_EQ(switches.read(QuickSwitchId::DoNotDisturb), std::optional<bool>(true));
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

TEST(QuickActionSwitches, BeforeTenFourteenNightShiftIsUnavailableAndDarkModeChangesNothing)
{
    QuickSwitchHarness h(true, 1013);
    QuickActionSwitches switches(h.services());
    EXPECT_FALSE(switches.isAvailable(QuickSwitchId::NightShift));
    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, false), std::nullopt);
    EXPECT_TRUE(h.startedPrograms().isEmpty());

    // The button shows the inverse of what it read, though nothing changed.
    EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, false), std::optional<bool>(true));
    EXPECT_FALSE(exists(h.preferenceFile(".GlobalPreferences.plist")));
    EXPECT_TRUE(h.tools.calls().isEmpty());

    QuickSwitchHarness later(true, 1014);
    EXPECT_TRUE(QuickActionSwitches(later.services()).isAvailable(QuickSwitchId::NightShift));
}

// Twice: the flag in the program's settings file flips (its other keys stay) and glowset starts with
// "50", then "0".
TEST(QuickActionSwitches, NightShiftFlipsItsSettingAndStartsGlowset)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    TempHome::writeFileAt(h.settingsPath());
    ASSERT_TRUE(PropertyList::writeFile(h.settingsPath(), QVariantMap{{"IsFristTime", QStringLiteral("1")}}));
    EXPECT_EQ(switches.read(QuickSwitchId::NightShift), std::optional<bool>(false));

    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, false), std::optional<bool>(true));
    EXPECT_EQ(*PropertyList::readDictionary(h.settingsPath()),
              (QVariantMap{{"IsFristTime", QStringLiteral("1")}, {"openNight", true}}));
    EXPECT_EQ(switches.read(QuickSwitchId::NightShift), std::optional<bool>(true));

    EXPECT_EQ(switches.press(QuickSwitchId::NightShift, true), std::optional<bool>(false));
    EXPECT_EQ(*PropertyList::readDictionary(h.settingsPath()),
              (QVariantMap{{"IsFristTime", QStringLiteral("1")}, {"openNight", false}}));
    EXPECT_EQ(h.startedPrograms(), (QStringList{"/opt/pomvex/Resources/glowset 50", "/opt/pomvex/Resources/glowset 0"}));
}

// The settings file holds the first-launch flag too: one that cannot be read is not replaced by a
// file holding only "openNight".
TEST(QuickActionSwitches, NightShiftNeverReplacesAnUnreadableSettingsFile)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    const QByteArray damaged("<?xml version=\"1.0\"?><plist><dict><key>IsFristTime</key><string>1</str");
    TempHome::writeFileAt(h.settingsPath(), damaged);
    switches.press(QuickSwitchId::NightShift, false);
    EXPECT_EQ(TempHome::readFileAt(h.settingsPath()), damaged);
    EXPECT_EQ(h.startedPrograms(), QStringList{"/opt/pomvex/Resources/glowset 50"});
}

TEST(QuickActionSwitches, ToolsRunWithArgumentVectors)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    h.tools.answer("bluetoothctl show", FakeToolRunner::printed("Controller 00:11:22:33:44:55 (public)\n\tPowered: yes\n"));
    EXPECT_EQ(switches.read(QuickSwitchId::Bluetooth), std::optional<bool>(true));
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
                               }));
}

// A tool that does not start, fails or is late changes nothing the switch shows.
TEST(QuickActionSwitches, AToolThatFailsLeavesTheSwitchAsItWas)
{
    const std::pair<const char*, ProcessResult> failures[] = {
        {"not started", FakeToolRunner::notStarted()},
        {"late", FakeToolRunner::late()},
        {"failed", [] {
             ProcessResult r = FakeToolRunner::printed("No default controller available\n");
             r.exitCode = 1;
             return r;
         }()},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        QuickSwitchHarness h(false);
        QuickActionSwitches switches(h.services());
        for (const char* tool : {"bluetoothctl", "gsettings", "systemd-inhibit", "xdg-screensaver"})
            h.tools.answer(tool, failure);
        EXPECT_EQ(switches.read(QuickSwitchId::Bluetooth), std::optional<bool>(false));
        EXPECT_EQ(switches.press(QuickSwitchId::Bluetooth, false), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::Bluetooth, true), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, false), std::nullopt);
        EXPECT_EQ(switches.press(QuickSwitchId::ScreenSaver, false), std::nullopt);
        if (failure.started) // a started inhibitor cannot be told from a late one; only a start can fail
            continue;
        EXPECT_EQ(switches.press(QuickSwitchId::SleepPrevention, false), std::nullopt);
    }
}

// On a Linux desktop nothing reads the Mac's domains: the switches of Finder, the Dock and the
// notification centre are unavailable and write nothing; dark mode is the desktop's own look.
TEST(QuickActionSwitches, OnALinuxDesktopOnlyTheDesktopsCounterpartsAct)
{
    QuickSwitchHarness h(false, 1013);
    QuickActionSwitches switches(h.services());
    for (QuickSwitchId id : {QuickSwitchId::DesktopIcons, QuickSwitchId::HiddenFiles, QuickSwitchId::DoNotDisturb,
                             QuickSwitchId::DockHiding}) {
        EXPECT_FALSE(switches.isAvailable(id));
        EXPECT_EQ(switches.read(id), std::optional<bool>(false));
        EXPECT_EQ(switches.press(id, false), std::nullopt);
    }
    for (QuickSwitchId id : {QuickSwitchId::DarkMode, QuickSwitchId::NightShift, QuickSwitchId::Bluetooth,
                             QuickSwitchId::SleepPrevention, QuickSwitchId::ScreenSaver})
        EXPECT_TRUE(switches.isAvailable(id));
    EXPECT_FALSE(exists(h.home.file("Library/Preferences")));

    h.tools.answer("gsettings get", FakeToolRunner::printed("'prefer-dark'\n"));
    EXPECT_EQ(switches.read(QuickSwitchId::DarkMode), std::optional<bool>(true));
    EXPECT_EQ(switches.press(QuickSwitchId::DarkMode, true), std::optional<bool>(false));
    EXPECT_EQ(h.tools.calls().last(), "/usr/bin/gsettings set org.gnome.desktop.interface color-scheme default");
    EXPECT_FALSE(exists(h.home.file("Library/Preferences")));
}
