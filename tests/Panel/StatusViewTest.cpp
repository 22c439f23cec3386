/*
 * Builds a StatusView on a PanelHarness, whose services stand in for the machine, and checks the
 * view through its labels, its buttons and what the harness records as started, opened or
 * reported. The harness must outlive the view, and its readings and files are set before the view
 * is built, which starts work at once. Results that come by timer or from the thread pool reach
 * the labels only while the test runs the event loop. The last test checks the panel's button
 * class alone.
 */
#include "PanelHarness.h"
#include "Tab/StatusViewDelegate.h"
#include "Tab/TabBarWButton.h"
#include "support/UiEvents.h"

#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// One reading of the panel, compared as a whole, so that a change in one text makes a new state.
struct Figures {
    QString cpu, memory, charge, state;
    bool operator==(const Figures&) const = default;
};

Figures shown(const StatusView& view)
{
    return {view.CPUVLabel()->text(), view.memoryVLabel()->text(), view.batteryBLabel()->text(), view.batttyVLabel()->text()};
}

} // namespace

TEST(StatusView, SetUpTextsAndToolTipBySystemVersion)
{
    PanelHarness machine;
    StatusView view(machine.services(60000));
    EXPECT_EQ(view.qiutBut()->textWithName(), QStringLiteral("退出"));
    EXPECT_EQ(view.openMainBut()->textWithName(), QStringLiteral("打开Velmora"));
    EXPECT_EQ(view.settingBut()->toolTip(), QStringLiteral("系统设置"));
    // Checked before the second view is built, because every panel starts this program and both
    // views share one harness.
    EXPECT_EQ(machine.started, QStringList{QStringLiteral("/app/Resources/IsOpen ")});

    // The services are copied and changed before the view gets them; the first view keeps its own
    // version and its tooltip.
    StatusView::Services older = machine.services(60000);
    older.systemVersion = 1200;
    StatusView oldView(older);
    EXPECT_EQ(oldView.settingBut()->toolTip(), QString());

    view.setSystemName(QStringLiteral("<b>Disk</b>"));
    EXPECT_EQ(shownText(view.SystemNameLabel()), QStringLiteral("<b>Disk</b>")); // a name is plain text
}

TEST(StatusView, RefreshesShowTheLoadOfTheRefreshBefore)
{
    PanelHarness machine;
    // The distinct states in the order they appeared, not one entry for each refresh.
    QList<Figures> seen;
    // Each sample a new CPU figure: 60% and 20% busy on the two processors, then 100% and 0% (the
    // samples taken in turn, however late the test sees the refreshes).
    machine.setBusyInTurn({{60, 20}, {160, 20}});
    StatusView view(machine.services(30));
    // The figures are recorded before the stop condition is tested, so the state with the CPU load
    // is in the list too. That load comes from differences between samples: 160 - 60 = 100 and 20
    // - 20 = 0, on average 50.0%.
    ASSERT_TRUE(spinUntil([&] {
        const Figures now = shown(view);
        // Many polls can fall between two refreshes; only a state unlike the last is kept, which
        // makes the indexes below independent of polling speed.
        if (seen.isEmpty() || !(seen.last() == now))
            seen.append(now);
        return now.cpu == QStringLiteral("负载: 50.0%");
    }, 5000));
    // First refresh: the battery only; the memory follows one refresh later, the CPU (whose first
    // sample only primes) one more later.
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen[0], (Figures{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(seen[1], (Figures{QString(), QString(), QStringLiteral("85%"), QStringLiteral("剩余3小时12分")}));
    EXPECT_EQ(seen[2].memory, QStringLiteral("压力: 75.0%"));
    EXPECT_EQ(seen[2].cpu, QString());
    EXPECT_TRUE(machine.ranSoFar().contains(QStringLiteral("/usr/bin/pmset -g batt")));

    // Stopped, it shows nothing new.
    view.EndTimer();
    const Figures stopped = shown(view);
    // The new report would change the battery texts, so a refresh that still ran would show up in
    // the comparison.
    machine.report = "Now drawing from 'AC Power'\n";
    spinFor(150);
    EXPECT_EQ(shown(view), stopped);
}

TEST(StatusView, SettingsApplicationIsTheFirstThatExists)
{
    const QString preferences = QStringLiteral("/Applications/System Preferences.app");
    const QString systemPreferences = QStringLiteral("/System/Applications/System Preferences.app");
    const QString settings = QStringLiteral("/System/Applications/System Settings.app");
    // Each case but the last also holds the newest name, so the order of the search decides: with
    // System Preferences and System Settings both under /System/Applications, the former is
    // chosen. Nothing found gives an empty path.
    const struct {
        QStringList existing;
        QString chosen;
    } cases[] = {
        {{preferences, settings}, preferences},
        {{systemPreferences, settings}, systemPreferences},
        {{settings}, settings},
        {{}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusView::settingsApplication([&](const QString& path) { return c.existing.contains(path); }), c.chosen);
}

// Where the Mac's settings application is not there, the button opens the desktop's own through
// the desktop's launcher; where neither is, it is disabled and opens nothing.
TEST(StatusView, SettingsButtonOpensTheMacsOrTheDesktopsOwnOrIsDisabled)
{
    const QString macSettings = QStringLiteral("/System/Applications/System Settings.app");
    // The program comes first and its arguments follow; the harness records the same command as
    // one text joined with spaces.
    const QStringList gnome{QStringLiteral("/usr/bin/gio"), QStringLiteral("launch"),
                            QStringLiteral("/usr/share/applications/org.gnome.Settings.desktop")};
    // Paths opened and commands started are recorded apart, so each case also shows that the other
    // way was not taken. In the first case both are available and the Mac's application wins.
    const struct {
        const char* name;
        QStringList existing;
        QStringList desktopSettings;
        bool enabled;
        QStringList opened;
        QStringList started;
    } cases[] = {
        {"the Mac's", {macSettings}, gnome, true, {macSettings}, {}},
        {"the desktop's", {}, gnome, true, {}, {QStringLiteral("/usr/bin/gio launch /usr/share/applications/org.gnome.Settings.desktop")}},
        {"none", {}, {}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelHarness machine;
        machine.existing = c.existing;
        machine.desktopSettings = c.desktopSettings;
        StatusView view(machine.services(60000));
        machine.started.clear(); // "IsOpen", started with the panel
        QThreadPool::globalInstance()->waitForDone(10000); // the search for the settings application
        // The pool's work is over, but its result still has to be taken up by this thread's event
        // loop before the button's state is final.
        spinFor(20);
        EXPECT_EQ(view.settingBut()->isEnabled(), c.enabled);
        click(view.settingBut());
        EXPECT_EQ(machine.opened, c.opened);
        EXPECT_EQ(machine.started, c.started);
    }
}

TEST(StatusView, QuitSendsTheReportThenEndsWithStatusOne)
{
    PanelHarness machine;
    StatusView view(machine.services(60000));
    click(view.qiutBut());
    // The harness records the exit instead of ending the test process, and the single list proves
    // the order: the report goes out first.
    EXPECT_EQ(machine.reported, (QStringList{QStringLiteral("report"), QStringLiteral("exit 1")}));
}

TEST(TabBarWButton, TakesClicksOnlyOnceSwitchedOn)
{
    TabBarWButton button;
    button.resize(96, 28);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    click(&button);
    EXPECT_EQ(clicks, 0);
    // The first click must be dropped, not kept for later: after the second one the count is 1,
    // not 2.
    button.setButtonEnabled(true);
    click(&button);
    EXPECT_EQ(clicks, 1);
}
