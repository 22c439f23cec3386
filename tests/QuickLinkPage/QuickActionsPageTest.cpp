#include "Platform/NotificationCenter.h"
#include "Platform/PropertyList.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "RightView/QuickLink/HightActionViewController.h"
#include "support/QtPrinters.h"
#include "support/QuickSwitchHarness.h"
#include "support/UiEvents.h"

#include <QElapsedTimer>
#include <QAbstractButton>
#include <QStyle>
#include <QThreadPool>
#include <gtest/gtest.h>

using Host = PreferenceDomains::Host;

namespace {

struct Page {
    explicit Page(bool systemReadsDomains = true) : h(systemReadsDomains)
    {
        HightActionViewController::Services services;
        services.switches = std::make_shared<QuickActionSwitches>(h.services());
        services.usage = PzFeatureTracker::sharedTracker();
        page = std::make_unique<HightActionViewController>(services);
    }
    ~Page()
    {
        h.tools.release();
        page.reset();
        QThreadPool::globalInstance()->waitForDone(5000);
    }

    // Builds the view and waits for the first reads.
    void load()
    {
        page->getView()->resize(980, 600);
        settle();
    }
    void settle()
    {
        spinUntil([this] {
            for (const QuickSwitch& entry : quickSwitches())
                if (page->button(entry.id)->isEnabled() != expectEnabled(entry.id))
                    return false;
            return true;
        }, 3000);
    }
    bool expectEnabled(QuickSwitchId id) const
    {
        return h.preferences.systemReadsDomains() || !quickSwitch(id).onlyWhereSystemReadsDomains;
    }
    QAbstractButton* button(QuickSwitchId id) const { return page->button(id); }

    QuickSwitchHarness h;
    std::unique_ptr<HightActionViewController> page;
};

} // namespace

TEST(QuickActionsPage, ShowsEachSwitchReadFromThePreferenceFiles)
{
    Page p;
    p.h.home.makeDir("Library/Preferences/ByHost");
    PropertyList::writeFile(p.h.preferenceFile("com.apple.finder.plist"),
                            QVariantMap{{"CreateDesktop", false}, {"AppleShowAllFiles", true}});
    PropertyList::writeFile(p.h.preferenceFile("com.apple.dock.plist"), QVariantMap{{"autohide", qint64(1)}});
    PropertyList::writeFile(p.h.preferenceFile(".GlobalPreferences.plist"), QVariantMap{{"AppleInterfaceStyle", "Dark"}});
    TempHome::writeFileAt(p.h.settingsPath());
    PropertyList::writeFile(p.h.settingsPath(), QVariantMap{{"openNight", true}});
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: no\n"));
    p.load();

    struct Shown {
        QuickSwitchId id;
        const char* image;
        const char* icon;
    };
    const Shown shown[] = {
        {QuickSwitchId::DesktopIcons, "Active", "ic_desk_off"}, {QuickSwitchId::DarkMode, "Active", "ic_dark"},
        {QuickSwitchId::HiddenFiles, "Active", "ic_unhide"},    {QuickSwitchId::ScreenSaver, "Disabled", ""},
        {QuickSwitchId::SleepPrevention, "Disabled", ""},       {QuickSwitchId::DoNotDisturb, "Disabled", "ic_notice"},
        {QuickSwitchId::NightShift, "Active", "ic_Nighton"},    {QuickSwitchId::DockHiding, "Active", "ic_dock_off"},
        {QuickSwitchId::Bluetooth, "Disabled", "ic_bluetooth"},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(quickSwitch(s.id).button);
        EXPECT_EQ(p.page->buttonImage(s.id), s.image);
        EXPECT_EQ(p.page->iconImage(s.id), s.icon);
        EXPECT_EQ(p.button(s.id)->isChecked(), QString(s.image) == "Active");
        EXPECT_TRUE(p.button(s.id)->isEnabled());
    }
    EXPECT_TRUE(p.page->isCanClick());
}

// Every button: its usage event, the state it shows after the press, and what landed on disk or
// was run.
TEST(QuickActionsPage, APressCountsItsEventAndShowsTheNewState)
{
    Page p;
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
    p.load();

    struct Press {
        QuickSwitchId id;
        const char* event;
        const char* image;
        const char* icon;
    };
    const Press presses[] = {
        {QuickSwitchId::DesktopIcons, "quick_actions_1", "Active", "ic_desk_off"},
        {QuickSwitchId::DarkMode, "quick_actions_3", "Active", "ic_dark"},
        {QuickSwitchId::HiddenFiles, "quick_actions_4", "Active", "ic_unhide"},
        {QuickSwitchId::ScreenSaver, "quick_actions_5", "Disabled", ""},
        {QuickSwitchId::SleepPrevention, "quick_actions_6", "Active", ""},
        {QuickSwitchId::DoNotDisturb, "quick_actions_7", "Active", "ic_notice_close"},
        {QuickSwitchId::NightShift, "quick_actions_8", "Active", "ic_Nighton"},
        {QuickSwitchId::DockHiding, "quick_actions_2", "Active", "ic_dock_off"},
        {QuickSwitchId::Bluetooth, "quick_actions_9", "Disabled", "ic_bluetooth"},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.event);
        click(p.button(press.id));
        EXPECT_TRUE(spinUntil([&] { return !p.page->isOn(press.id) != (QString(press.image) == "Active") ; }, 3000));
        spinUntil([&] { return p.button(press.id)->isEnabled() || press.id == QuickSwitchId::DarkMode; }, 3000);
        EXPECT_EQ(p.page->buttonImage(press.id), press.image);
        EXPECT_EQ(p.page->iconImage(press.id), press.icon);
        EXPECT_TRUE(PzFeatureTracker::sharedTracker()->compactTrackerJsonString().contains(
            QStringLiteral("\"%1\":1").arg(press.event)));
    }
    EXPECT_EQ(p.h.preferences.value("com.apple.finder", "CreateDesktop", Host::Any), QVariant(false));
    EXPECT_EQ(p.h.preferences.value("com.apple.finder", "AppleShowAllFiles", Host::Any), QVariant(true));
    EXPECT_EQ(p.h.preferences.value("com.apple.dock", "autohide", Host::Any), QVariant(true));
    EXPECT_EQ(p.h.preferences.value("com.apple.notificationcenterui", "doNotDisturb", Host::Current), QVariant(true));
    EXPECT_EQ(p.h.preferences.value("Apple Global Domain", "AppleInterfaceStyle", Host::Any), QVariant("Dark"));
    EXPECT_EQ(p.h.startedPrograms(), QStringList{"/opt/pomvex/Resources/glowset 50"});
    const QStringList calls = p.h.tools.calls();
    EXPECT_TRUE(calls.contains("/usr/bin/xdg-screensaver activate"));
    EXPECT_TRUE(calls.contains("/usr/bin/bluetoothctl power off"));
    EXPECT_EQ(p.h.tools.count("/usr/bin/systemd-inhibit"), 1);
}

// A tool is never waited for on the main thread: while it hangs the page answers, its button shows
// the new state and stays disabled; when it fails in the end the button shows the old state again.
TEST(QuickActionsPage, AHangingToolDoesNotHoldThePageAndItsFailureLeavesTheSwitch)
{
    Page p;
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: no\n"));
    p.load();
    ASSERT_EQ(p.page->buttonImage(QuickSwitchId::Bluetooth), "Disabled");

    p.h.tools.answer("bluetoothctl power", FakeToolRunner::late());
    p.h.tools.hold();
    QElapsedTimer clock;
    clock.start();
    click(p.button(QuickSwitchId::Bluetooth));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::Bluetooth), "Active");
    EXPECT_FALSE(p.button(QuickSwitchId::Bluetooth)->isEnabled());
    EXPECT_TRUE(spinUntil([&] { return p.h.tools.count("/usr/bin/bluetoothctl power on") == 1; }, 3000));
    spinFor(100);
    EXPECT_FALSE(p.button(QuickSwitchId::Bluetooth)->isEnabled());

    p.h.tools.release();
    EXPECT_TRUE(spinUntil([&] { return p.button(QuickSwitchId::Bluetooth)->isEnabled(); }, 3000));
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::Bluetooth), "Disabled");
    EXPECT_EQ(p.page->iconImage(QuickSwitchId::Bluetooth), "ic_bluetooth");
}

// The page's own dark-mode press: appearance changes in the next 2 s only re-apply its look.
TEST(QuickActionsPage, AppearanceChangesAfterItsOwnPressAreNotReadAgain)
{
    Page p;
    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
    p.load();
    click(p.button(QuickSwitchId::DarkMode));
    EXPECT_FALSE(p.button(QuickSwitchId::DarkMode)->isEnabled());
    EXPECT_TRUE(spinUntil([&] { return p.page->isOn(QuickSwitchId::DarkMode); }, 3000));
    const int readsBefore = p.h.tools.count("/usr/bin/gsettings get");
    NotificationCenter::defaultCenter().post(NotificationCenter::themeChanged);
    spinFor(1300);
    EXPECT_EQ(p.h.tools.count("/usr/bin/gsettings get"), readsBefore);
    EXPECT_FALSE(p.button(QuickSwitchId::DarkMode)->isEnabled());
    EXPECT_TRUE(spinUntil([&] { return p.button(QuickSwitchId::DarkMode)->isEnabled(); }, 1500));
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::DarkMode), "Active");
    EXPECT_EQ(p.page->iconImage(QuickSwitchId::DarkMode), "ic_dark");
}

// A change made elsewhere: the button is disabled for a second, then shows the new state.
TEST(QuickActionsPage, AnOutsideAppearanceChangeIsShownASecondLater)
{
    Page p(false);
    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
    p.load();
    ASSERT_EQ(p.page->buttonImage(QuickSwitchId::DarkMode), "Disabled");

    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'prefer-dark'\n"));
    NotificationCenter::defaultCenter().post(NotificationCenter::themeChanged);
    EXPECT_FALSE(p.button(QuickSwitchId::DarkMode)->isEnabled());
    spinFor(700);
    EXPECT_FALSE(p.button(QuickSwitchId::DarkMode)->isEnabled());
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::DarkMode), "Disabled");
    EXPECT_TRUE(spinUntil([&] { return p.button(QuickSwitchId::DarkMode)->isEnabled(); }, 3000));
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::DarkMode), "Active");
    EXPECT_EQ(p.page->iconImage(QuickSwitchId::DarkMode), "ic_dark");
    // The page keeps its light look: black texts on the light palette.
    EXPECT_EQ(p.page->getView()->palette().color(QPalette::Window),
              p.page->getView()->style()->standardPalette().color(QPalette::Window));
}

TEST(QuickActionsPage, OnALinuxDesktopTheMacOnlySwitchesAreShownUnavailable)
{
    Page p(false);
    p.load();
    for (QuickSwitchId id : {QuickSwitchId::DesktopIcons, QuickSwitchId::HiddenFiles, QuickSwitchId::DoNotDisturb,
                             QuickSwitchId::DockHiding}) {
        EXPECT_FALSE(p.button(id)->isEnabled());
        EXPECT_EQ(p.page->buttonImage(id), "Disabled");
    }
    for (QuickSwitchId id : {QuickSwitchId::DarkMode, QuickSwitchId::NightShift, QuickSwitchId::Bluetooth,
                             QuickSwitchId::SleepPrevention, QuickSwitchId::ScreenSaver})
        EXPECT_TRUE(p.button(id)->isEnabled());
}

// Each tile shows the switch's icon, its title and the face of its state, all from the program's
// images; a switch that cannot be pressed shows its face faded.
TEST(QuickActionsPage, EachSwitchShowsItsIconTitleAndFace)
{
    Page p(false);
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
    p.load();

    struct Tile {
        QuickSwitchId id;
        const char* title;
        const char* icon;
    };
    const Tile tiles[] = {
        {QuickSwitchId::DesktopIcons, "桌面图标", "ic_desktop"}, {QuickSwitchId::DarkMode, "深色模式", "ic_light"},
        {QuickSwitchId::HiddenFiles, "隐藏文件", "ic_hide"},     {QuickSwitchId::ScreenSaver, "屏幕保护", "ic_screensaver"},
        {QuickSwitchId::SleepPrevention, "防止休眠", "ic_coffee"}, {QuickSwitchId::DoNotDisturb, "勿扰模式", "ic_notice"},
        {QuickSwitchId::NightShift, "夜览", "ic_Night"},         {QuickSwitchId::DockHiding, "隐藏程序坞", "ic_dock"},
        {QuickSwitchId::Bluetooth, "蓝牙", "ic_bluetooth"},
    };
    for (const Tile& t : tiles) {
        SCOPED_TRACE(t.title);
        EXPECT_EQ(p.page->title(t.id)->text(), QString::fromUtf8(t.title));
        EXPECT_EQ(p.page->icon(t.id)->property("imageName").toString(), t.icon);
        EXPECT_FALSE(p.page->icon(t.id)->pixmap().isNull());
        EXPECT_FALSE(imageNamed(t.icon).isNull());
        EXPECT_EQ(p.button(t.id)->size(), imageNamed("Active").size());
    }
    for (const char* face : {"Active", "Disabled", "Active_disable", "Disabled_disable"})
        EXPECT_FALSE(imageNamed(face).isNull()) << face;
    // On and off look different, and so do a usable switch and one that cannot be pressed.
    const QImage on = p.button(QuickSwitchId::Bluetooth)->grab().toImage();
    const QImage off = p.button(QuickSwitchId::ScreenSaver)->grab().toImage();
    const QImage unavailable = p.button(QuickSwitchId::DockHiding)->grab().toImage();
    EXPECT_NE(on, off);
    EXPECT_NE(off, unavailable);
    EXPECT_EQ(on.pixelColor(on.width() / 4, on.height() / 2), QColor(74, 72, 245));
}
