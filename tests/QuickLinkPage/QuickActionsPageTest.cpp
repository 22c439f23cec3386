/*
 * Drives the quick actions page through real button presses and checks the shown faces, the
 * preference files, the recorded tool calls and the usage counts. A test prepares files or
 * scripted tool answers on a Page, calls load() for the first reads, then clicks or posts a change
 * and spins until the button reflects it. Tool work runs off the main thread, so results are
 * awaited with timed spins instead of being checked straight after a click. The answers live in
 * the harness that the page shares, so a new answer must be set before the action that will read
 * it.
 */
#include "Platform/Bus/BluetoothPowerWatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PropertyList.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "RightView/QuickLink/HightActionViewController.h"
#include "support/QtPrinters.h"
#include "support/QuickSwitchHarness.h"
#include "support/TestTracker.h"
#include "support/UiEvents.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStyle>
#include <QThreadPool>
#include <gtest/gtest.h>

using Host = PreferenceDomains::Host;

namespace {

// Fixture that owns the page and everything the page points to. The constructor argument decides
// whether the preference domains count as readable by the system; false gives the Linux desktop
// case, in which the Finder and Dock switches are unavailable.
struct Page {
    explicit Page(bool systemReadsDomains = true, std::shared_ptr<BluetoothPowerWatch> bluetoothWatch = nullptr)
        : h(systemReadsDomains)
    {
        // The tracker and the notification center go in as plain pointers to members of this
        // fixture, so the page must not outlive them.
        HightActionViewController::Services services;
        services.switches = std::make_shared<QuickActionSwitches>(h.services());
        services.usage = &usage.tracker;
        services.bluetoothWatch = std::move(bluetoothWatch);
        services.notifications = &notifications;
        page = std::make_unique<HightActionViewController>(services);
    }
    ~Page()
    {
        // Held tool calls are let go first. A test that ends while one still hangs would otherwise
        // keep the pool busy and use up the whole wait below.
        h.tools.release();
        page.reset();
        // Pool work can still be using the harness after the page is gone, so it gets up to 5 s to
        // finish before the members are destroyed.
        QThreadPool::globalInstance()->waitForDone(5000);
    }

    // Builds the view and waits for the first reads.
    void load()
    {
        page->getView()->resize(980, 600);
        settle();
    }
    // Waits up to 3 s until no switch is busy. The outcome is not reported, so after a timeout it
    // is the expectations of the calling test that fail.
    void settle()
    {
        spinUntil([this] {
            for (const QuickSwitch& entry : quickSwitches())
                if (page->isBusy(entry.id))
                    return false;
            return true;
        }, 3000);
    }
    QAbstractButton* button(QuickSwitchId id) const { return page->button(id); }

    // Order matters: the tracker lives in the harness's home and so comes after it, and the page
    // comes last because it uses all three.
    QuickSwitchHarness h;
    TestTracker usage; // in the harness's home
    NotificationCenter notifications;
    std::unique_ptr<HightActionViewController> page;
};

} // namespace

TEST(QuickActionsPage, ShowsEachSwitchReadFromThePreferenceFiles)
{
    Page p;
    p.h.home.makeDir("Library/Preferences/ByHost");
    // CreateDesktop is the inverse of its switch: false means the icons are hidden, so
    // DesktopIcons is expected "Active". AppleShowAllFiles maps directly, true giving "Active".
    PropertyList::writeFile(p.h.preferenceFile("com.apple.finder.plist"),
                            QVariantMap{{"CreateDesktop", false}, {"AppleShowAllFiles", true}});
    // Stored as the integer 1 and not as a boolean, so the read has to accept a number as on.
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
    // Five switches have an on value in the files above. Do-not-disturb has none written and must
    // come out off, and Bluetooth is off because the controller reports "Powered: no".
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
        // The checked state must agree with the face: "Active" goes with checked, "Disabled" with
        // unchecked.
        EXPECT_EQ(p.button(s.id)->isChecked(), QString(s.image) == "Active");
        // "Disabled" names the off face here, not a button that cannot be pressed; a switch that
        // is off still takes presses.
        EXPECT_TRUE(p.button(s.id)->isEnabled());
    }
    EXPECT_TRUE(p.page->isCanClick());
}

// Every button: its usage event, the state it shows after the press, and what landed on disk or
// was run.
TEST(QuickActionsPage, APressCountsItsEventAndShowsTheNewState)
{
    Page p;
    // The controller starts powered, so the Bluetooth press below is the one that switches
    // something off.
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
    p.load();

    struct Press {
        QuickSwitchId id;
        const char* event;
        const char* image;
        const char* icon;
    };
    // Rows run in press order, which is not the order of the event numbers: DockHiding counts as
    // quick_actions_2 but is pressed eighth. ScreenSaver starts something once and has no lasting
    // on state, so it ends "Disabled" after its press.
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
        // True once isOn() matches the row. For "Active" it reads !isOn != true, so isOn must be
        // true; for "Disabled" it reads !isOn != false, so isOn must be false.
        EXPECT_TRUE(spinUntil([&] { return !p.page->isOn(press.id) != (QString(press.image) == "Active") ; }, 3000));
        // Lets the press finish before the images are compared. Dark mode is let through at once,
        // because its button stays disabled for about 2 s after its own press.
        spinUntil([&] { return p.button(press.id)->isEnabled() || press.id == QuickSwitchId::DarkMode; }, 3000);
        EXPECT_EQ(p.page->buttonImage(press.id), press.image);
        EXPECT_EQ(p.page->iconImage(press.id), press.icon);
        // Each button is pressed once, so its event must stand in the JSON with the count 1, for
        // example "quick_actions_3":1.
        EXPECT_TRUE(p.usage.tracker.compactTrackerJsonString().contains(
            QStringLiteral("\"%1\":1").arg(press.event)));
    }
    // Hiding the icons writes false, the inverse of the switch, while the next two keys store the
    // switch's state as it is.
    EXPECT_EQ(p.h.preferences.value("com.apple.finder", "CreateDesktop", Host::Any), QVariant(false));
    EXPECT_EQ(p.h.preferences.value("com.apple.finder", "AppleShowAllFiles", Host::Any), QVariant(true));
    EXPECT_EQ(p.h.preferences.value("com.apple.dock", "autohide", Host::Any), QVariant(true));
    // Do-not-disturb is looked up for the current host, unlike the other keys, which are stored
    // for any host.
    EXPECT_EQ(p.h.preferences.value("com.apple.notificationcenterui", "doNotDisturb", Host::Current), QVariant(true));
    EXPECT_EQ(p.h.preferences.value("Apple Global Domain", "AppleInterfaceStyle", Host::Any), QVariant("Dark"));
    // Compares the whole list, so a second start or another program would fail here too.
    EXPECT_EQ(p.h.startedPrograms(), QStringList{"/opt/pomvex/Resources/glowset 50"});
    const QStringList calls = p.h.tools.calls();
    // Answers are given under the bare tool name, but calls are recorded with the full path the
    // program used.
    EXPECT_TRUE(calls.contains("/usr/bin/xdg-screensaver activate"));
    EXPECT_TRUE(calls.contains("/usr/bin/bluetoothctl power off"));
    // Exactly one hold: a repeated request would leave a second inhibitor running.
    EXPECT_EQ(p.h.tools.count("/usr/bin/systemd-inhibit --what=idle"), 1);
}

// A tool is never waited for on the main thread: while it hangs the page answers, its button shows
// the new state and stays disabled; when it fails in the end the button shows the old state again.
TEST(QuickActionsPage, AHangingToolDoesNotHoldThePageAndItsFailureLeavesTheSwitch)
{
    Page p;
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: no\n"));
    p.load();
    ASSERT_EQ(p.page->buttonImage(QuickSwitchId::Bluetooth), "Disabled");

    // Set after load(), so the first read is already done and the slow answer concerns the press
    // alone.
    p.h.tools.answer("bluetoothctl power", FakeToolRunner::late());
    // From here tool calls hang until release().
    p.h.tools.hold();
    QElapsedTimer clock;
    clock.start();
    click(p.button(QuickSwitchId::Bluetooth));
    // The click returns while the tool still hangs, which shows that the handler does not wait for
    // it.
    EXPECT_LT(clock.elapsed(), 500);
    // The new face is shown before the tool has answered; the button stays disabled so that no
    // second press can overlap the first.
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::Bluetooth), "Active");
    EXPECT_FALSE(p.button(QuickSwitchId::Bluetooth)->isEnabled());
    // The call is counted when it starts, not when it ends, so it can be seen while held.
    EXPECT_TRUE(spinUntil([&] { return p.h.tools.count("/usr/bin/bluetoothctl power on") == 1; }, 3000));
    // Leaves time for a button enabled too early to show up in the next check.
    spinFor(100);
    EXPECT_FALSE(p.button(QuickSwitchId::Bluetooth)->isEnabled());

    p.h.tools.release();
    EXPECT_TRUE(spinUntil([&] { return p.button(QuickSwitchId::Bluetooth)->isEnabled(); }, 3000));
    // The scripted "bluetoothctl show" still says "Powered: no", so the old face also matches what
    // the controller reports.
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
    // Taken after the switch is on, so reads that belong to the press itself are not held against
    // the notification.
    const int readsBefore = p.h.tools.count("/usr/bin/gsettings get");
    p.notifications.post(NotificationCenter::themeChanged);
    // 1.3 s lies between two times: longer than the second after which an outside change is read,
    // so such a read would be counted by now, and shorter than the 2 s of the page's own press, so
    // the button must still be disabled.
    spinFor(1300);
    EXPECT_EQ(p.h.tools.count("/usr/bin/gsettings get"), readsBefore);
    EXPECT_FALSE(p.button(QuickSwitchId::DarkMode)->isEnabled());
    // 1.3 s plus up to 1.5 s reaches 2.8 s, comfortably past the 2 s window.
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

    // The new answer has to be in place before the notification, because the delayed read takes
    // whatever the tool says at that moment.
    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'prefer-dark'\n"));
    p.notifications.post(NotificationCenter::themeChanged);
    EXPECT_FALSE(p.button(QuickSwitchId::DarkMode)->isEnabled());
    // At 0.7 s the one-second delay is still running, so the button must be disabled and show the
    // old face.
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

// A switch that cannot act here is shown off and cannot be pressed: Finder's and the Dock's on a
// Linux desktop; dark mode and do-not-disturb without the desktop's settings, night shift without a
// night light glowset can switch, Bluetooth without bluetoothctl or a controller, the screen saver
// where xdg-screensaver cannot drive one, sleep prevention without a login manager.
TEST(QuickActionsPage, OnALinuxDesktopASwitchThatCannotActIsShownUnavailable)
{
    const QList<QuickSwitchId> macOnly{QuickSwitchId::DesktopIcons, QuickSwitchId::HiddenFiles, QuickSwitchId::DockHiding};
    const QList<QuickSwitchId> desktops{QuickSwitchId::DarkMode,  QuickSwitchId::DoNotDisturb,
                                        QuickSwitchId::NightShift, QuickSwitchId::Bluetooth,
                                        QuickSwitchId::ScreenSaver, QuickSwitchId::SleepPrevention};
    // The second run has the same page with its tools unable to start, so the six desktop switches
    // are seen both usable and not.
    for (const bool desktopAnswers : {true, false}) {
        SCOPED_TRACE(desktopAnswers ? "GNOME with a controller" : "no desktop tools");
        // A new page for each run, so that neither answers nor switch states carry over.
        Page p(false);
        if (desktopAnswers) {
            // xdg-screensaver and systemd-inhibit get no answer in this branch, yet their switches
            // must be usable, so the runner's default reply has to count as a working tool.
            p.h.tools.answer("gsettings get org.gnome.desktop.interface color-scheme", FakeToolRunner::printed("'default'\n"));
            p.h.tools.answer("gsettings get org.gnome.desktop.notifications show-banners", FakeToolRunner::printed("true\n"));
            p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
        } else {
            // For systemd-inhibit it is the "--list" call that fails, not the hold itself:
            // availability is settled during load(), before any press.
            for (const char* tool : {"gsettings", "bluetoothctl", "xdg-screensaver", "systemd-inhibit --list"})
                p.h.tools.answer(tool, FakeToolRunner::notStarted());
        }
        p.load();
        for (QuickSwitchId id : macOnly + desktops) {
            // DockHiding gives false in both runs, Bluetooth true in the first and false in the
            // second.
            const bool usable = desktopAnswers && desktops.contains(id);
            EXPECT_EQ(p.button(id)->isEnabled(), usable) << quickSwitch(id).button;
            // The face is checked just for unusable switches. A usable one may well be on, as
            // Bluetooth is with "Powered: yes".
            if (!usable) {
                EXPECT_EQ(p.page->buttonImage(id), "Disabled") << quickSwitch(id).button;
            }
        }
        // A press on a switch that cannot act changes nothing.
        click(p.button(QuickSwitchId::DockHiding));
        EXPECT_EQ(p.page->buttonImage(QuickSwitchId::DockHiding), "Disabled");
    }
}

// A systemd-inhibit that ends at once (refused by polkit) leaves the sleep switch off, and the page
// says that the change did not take and why; so does a screen saver that did not start.
TEST(QuickActionsPage, SleepPreventionShowsOnOnlyOnceTheHoldIsTaken)
{
    Page p(false);
    // Just the hold is refused. Other systemd-inhibit calls keep their default reply, so the
    // switch is available and can be pressed.
    p.h.tools.answer("systemd-inhibit --what=idle", FakeToolRunner::failed("Failed to inhibit: Access denied\n"));
    p.load();
    EXPECT_EQ(p.page->notice(), "");
    click(p.button(QuickSwitchId::SleepPrevention));
    // Works because the click marks the switch busy before it returns; otherwise this wait would
    // end at once and the checks would see the state before the press.
    EXPECT_TRUE(spinUntil([&] { return !p.page->isBusy(QuickSwitchId::SleepPrevention); }, 5000));
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::SleepPrevention), "Disabled");
    // A refused change does not make the switch unavailable; it can be tried again.
    EXPECT_TRUE(p.button(QuickSwitchId::SleepPrevention)->isEnabled());
    // The notice names the switch by its title and gives the page's own reason; the tool's error
    // text is not passed on to the user.
    EXPECT_EQ(p.page->notice(), "“防止休眠”没有生效：登录管理器没有接受阻止休眠的请求。");

    p.h.tools.answer("xdg-screensaver activate", FakeToolRunner::failed({}));
    click(p.button(QuickSwitchId::ScreenSaver));
    EXPECT_TRUE(spinUntil([&] { return !p.page->isBusy(QuickSwitchId::ScreenSaver); }, 5000));
    EXPECT_EQ(p.page->buttonImage(QuickSwitchId::ScreenSaver), "Disabled");
    // The new notice replaces the one about sleep prevention instead of being added to it.
    EXPECT_EQ(p.page->notice(), "“屏幕保护”没有生效：屏幕保护程序没有启动。");
    // A press that took leaves no word of the one before.
    p.h.tools.answer("xdg-screensaver activate", FakeToolRunner::printed({}));
    click(p.button(QuickSwitchId::ScreenSaver));
    EXPECT_TRUE(spinUntil([&] { return !p.page->isBusy(QuickSwitchId::ScreenSaver); }, 5000));
    EXPECT_EQ(p.page->notice(), "");
}

// Each tile shows the switch's icon, its title and the face of its state, all from the program's
// images; a switch that cannot be pressed shows its face faded.
TEST(QuickActionsPage, EachSwitchShowsItsIconTitleAndFace)
{
    Page p(false);
    // Bluetooth starts on so that one usable switch shows the on face for the picture comparison
    // below.
    p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
    p.h.tools.answer("gsettings get", FakeToolRunner::printed("'default'\n"));
    p.load();

    struct Tile {
        QuickSwitchId id;
        const char* title;
        const char* icon;
    };
    // The icons are those of the off state, such as ic_light where dark mode switched on shows
    // ic_dark. Bluetooth is on here and still has ic_bluetooth, since its icon is the same in both
    // states.
    const Tile tiles[] = {
        {QuickSwitchId::DesktopIcons, "隐藏桌面图标", "ic_desktop"}, {QuickSwitchId::DarkMode, "深色模式", "ic_light"},
        {QuickSwitchId::HiddenFiles, "显示隐藏文件", "ic_hide"},     {QuickSwitchId::ScreenSaver, "屏幕保护", "ic_screensaver"},
        {QuickSwitchId::SleepPrevention, "防止休眠", "ic_coffee"}, {QuickSwitchId::DoNotDisturb, "勿扰模式", "ic_notice"},
        {QuickSwitchId::NightShift, "夜览", "ic_Night"},         {QuickSwitchId::DockHiding, "隐藏程序坞", "ic_dock"},
        {QuickSwitchId::Bluetooth, "蓝牙", "ic_bluetooth"},
    };
    for (const Tile& t : tiles) {
        SCOPED_TRACE(t.title);
        EXPECT_EQ(p.page->title(t.id)->text(), QString::fromUtf8(t.title));
        // The name is kept as a property of the label. It is checked together with the pixmap,
        // because a correct name alone would not show that an image was loaded.
        EXPECT_EQ(p.page->icon(t.id)->property("imageName").toString(), t.icon);
        EXPECT_FALSE(p.page->icon(t.id)->pixmap().isNull());
        EXPECT_FALSE(imageNamed(t.icon).isNull());
        // The button takes the size of its face, so the face is drawn without scaling or cropping.
        EXPECT_EQ(p.button(t.id)->size(), imageNamed("Active").size());
    }
    // The two names ending in "_disable" are the faded faces for switches that cannot be pressed.
    for (const char* face : {"Active", "Disabled", "Active_disable", "Disabled_disable"})
        EXPECT_FALSE(imageNamed(face).isNull()) << face;
    // On and off look different, and so do a usable switch and one that cannot be pressed.
    const QImage on = p.button(QuickSwitchId::Bluetooth)->grab().toImage();
    // Off but usable, so it differs from the Bluetooth button in state alone and from the Dock
    // button below in availability alone.
    const QImage off = p.button(QuickSwitchId::ScreenSaver)->grab().toImage();
    const QImage unavailable = p.button(QuickSwitchId::DockHiding)->grab().toImage();
    EXPECT_NE(on, off);
    EXPECT_NE(off, unavailable);
    // Samples the middle row a quarter of the way in, for a width of 40 at x = 10, where the on
    // face must have exactly this blue.
    EXPECT_EQ(on.pixelColor(on.width() / 4, on.height() / 2), QColor(74, 72, 245));
}

// Bluetooth switched on or off elsewhere: BlueZ tells of the adapter's "Powered" on the bus (here a
// private one), and the button shows the controller's new state. Other changes are not read.
TEST(QuickActionsPage, BluetoothFollowsAChangeMadeElsewhere)
{
    QProcess daemon;
    // "--nofork" keeps the bus a direct child, so kill() at the end reaches it, and
    // "--print-address=1" writes its address to standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        GTEST_SKIP() << "no private D-Bus bus can be started here (dbus-daemon is missing or fails)";
    // The address arrives as one line; the line break must go before it is used to connect.
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        // Sender and watcher use two separately named connections, so the signal really travels
        // over the bus. Owning org.bluez makes this one stand in for the Bluetooth service.
        QDBusConnection bluez = QDBusConnection::connectToBus(address, QStringLiteral("bluez-standin"));
        ASSERT_TRUE(bluez.registerService(QStringLiteral("org.bluez")));
        auto watch = std::make_shared<BluetoothPowerWatch>(QDBusConnection::connectToBus(address, QStringLiteral("bluez-watch")));
        ASSERT_TRUE(watch->isWatching());
        // Sends PropertiesChanged with the arguments in the order D-Bus defines: interface,
        // changed values, names of invalidated properties. The ASSERT inside leaves just this
        // lambda when it fails, not the test.
        const auto changed = [&](const char* interface, const char* property, bool value) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/bluez/hci0"),
                                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                                             QStringLiteral("PropertiesChanged"));
            signal << QString::fromLatin1(interface) << QVariantMap{{QString::fromLatin1(property), value}} << QStringList();
            ASSERT_TRUE(bluez.send(signal));
        };

        Page p(false, watch);
        p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
        p.load();
        ASSERT_EQ(p.page->buttonImage(QuickSwitchId::Bluetooth), "Active");

        // The page gets the state by running the tool again, so the answer must change before the
        // signal is sent.
        p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: no\n"));
        changed("org.bluez.Adapter1", "Powered", false);
        EXPECT_TRUE(spinUntil([&] { return p.page->buttonImage(QuickSwitchId::Bluetooth) == "Disabled"; }, 5000));
        // Waits until the button is free again, so that the read is over before reads are counted
        // below.
        EXPECT_TRUE(spinUntil([&] { return p.button(QuickSwitchId::Bluetooth)->isEnabled(); }, 3000));

        const int reads = p.h.tools.count("/usr/bin/bluetoothctl show");
        // Right interface, wrong property; the next one has the right property on a device instead
        // of the adapter. Either one being accepted would add a read.
        changed("org.bluez.Adapter1", "Discovering", true);
        changed("org.bluez.Device1", "Powered", true);
        spinFor(300);
        EXPECT_EQ(p.h.tools.count("/usr/bin/bluetoothctl show"), reads);

        p.h.tools.answer("bluetoothctl show", FakeToolRunner::printed("\tPowered: yes\n"));
        // Also shows that the watch still works after the signals it ignored.
        changed("org.bluez.Adapter1", "Powered", true);
        EXPECT_TRUE(spinUntil([&] { return p.page->buttonImage(QuickSwitchId::Bluetooth) == "Active"; }, 5000));
    }
    // Done outside the block above, because a connection closes only when the last QDBusConnection
    // object that refers to it is gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("bluez-watch"));
    QDBusConnection::disconnectFromBus(QStringLiteral("bluez-standin"));
    // The bus is stopped last, after both connections, and waited for so that no process is left
    // running.
    daemon.kill();
    daemon.waitForFinished(5000);
}
