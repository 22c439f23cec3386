#include "PanelHarness.h"
#include "Tab/StatusAttachedWindow.h"
#include "Tab/StatusBarView.h"
#include "Tab/StatusBarViewDelegate.h"
#include "Tab/TabBarWButton.h"
#include "support/UiEvents.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct RecordingDelegate : StatusBarViewDelegate {
    QStringList calls;
    StatusBarView* view = nullptr;
    void getSystemInfo() override
    {
        calls.append(QStringLiteral("getSystemInfo"));
        view->setSystemName(QStringLiteral("Macintosh HD"));
        view->setSystemFreeSize(QStringLiteral("4.66 GB"));
    }
    void showMainWindow() override { calls.append(QStringLiteral("showMainWindow")); }
    void freeUpButtonAction() override { calls.append(QStringLiteral("freeUpButtonAction")); }
    void optimizeButtonAction() override { calls.append(QStringLiteral("optimizeButtonAction")); }
};

// The status item over a fake clock: scheduled checks wait in a list until the clock passes them.
struct StatusItem {
    PanelHarness machine;
    qint64 now = 0;
    bool pointerOverIcon = false;
    std::vector<std::pair<qint64, std::function<void()>>> scheduled;
    RecordingDelegate delegate;
    std::unique_ptr<StatusBarView> view;

    explicit StatusItem(QRect itemFrame = QRect(500, 0, 24, 22))
    {
        StatusBarView::Services services;
        services.panel = machine.services(60000);
        services.after = [this](int ms, std::function<void()> fn) { scheduled.emplace_back(now + ms, std::move(fn)); };
        services.nowMs = [this] { return now; };
        services.itemFrame = [itemFrame] { return itemFrame; };
        services.pointerOverItem = [this] { return pointerOverIcon; };
        services.showTrayIcon = false;
        view = std::make_unique<StatusBarView>(services);
        delegate.view = view.get();
        view->setDelegate(&delegate);
    }

    void advanceTo(qint64 t)
    {
        now = t;
        for (bool ran = true; ran;) {
            ran = false;
            for (auto it = scheduled.begin(); it != scheduled.end(); ++it) {
                if (it->first <= now) {
                    auto fn = std::move(it->second);
                    scheduled.erase(it);
                    fn();
                    ran = true;
                    break;
                }
            }
        }
    }
    bool open() const { return !view->hidden(); }
};

} // namespace

TEST(StatusBarView, ClicksOpenAndCloseTheTextsArriveInThePanel)
{
    StatusItem item;
    EXPECT_FALSE(item.open());
    item.pointerOverIcon = true;
    item.view->mouseDown();
    ASSERT_TRUE(item.open());
    EXPECT_EQ(item.delegate.calls, QStringList{QStringLiteral("getSystemInfo")});
    StatusAttachedWindow* window = item.view->attachedWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // Hung under the middle of the icon's lower edge (x 512, y 22), 5 points below it: the panel
    // (320 × 236) with a margin of 2 and 10 points kept for the arrow.
    EXPECT_EQ(window->geometry(), QRect(350, 27, 324, 250));
    EXPECT_EQ(item.view->statusView()->geometry(), QRect(2, 12, 320, 236));
    ASSERT_TRUE(spinUntil([&] { return item.view->statusView()->SystemNameLabel()->text() == QStringLiteral("Macintosh HD"); }));
    EXPECT_EQ(item.view->statusView()->tempVLabel()->text(), QStringLiteral("可用：4.66 GB"));
    EXPECT_TRUE(item.view->statusView()->timerRunning());

    // The second click closes it, the pointer over the icon or not.
    StatusView* first = item.view->statusView();
    item.view->mouseDown();
    EXPECT_FALSE(item.open());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(first->timerRunning());

    // A new opening makes a new panel and window.
    item.advanceTo(5000);
    item.view->mouseDown();
    ASSERT_TRUE(item.open());
    spinFor(10);
    EXPECT_NE(item.view->statusView(), first);
}

TEST(StatusBarView, LeavingIconAndPanelClosesItASecondLater)
{
    StatusItem item;
    item.pointerOverIcon = true;
    item.view->mouseDown();
    item.pointerOverIcon = false;
    item.view->mouseExited();           // t = 0: leaves the icon
    item.advanceTo(500);
    item.view->mouseInWindow(true);     // t = 0.5: into the panel
    item.advanceTo(1000);               // the first check finds the pointer in the panel
    EXPECT_TRUE(item.open());
    item.advanceTo(1200);
    item.view->mouseInWindow(false);    // t = 1.2: out of the panel, not back to the icon
    item.advanceTo(1500);               // the check of the entry (t = 1.5) closes it already
    EXPECT_FALSE(item.open());

    // Checks are never cancelled: reopened at 1.9, the check of the exit at 2.2 finds it open with
    // the pointer elsewhere and closes it.
    item.advanceTo(1900);
    item.pointerOverIcon = true;
    item.view->mouseDown();
    ASSERT_TRUE(item.open());
    item.pointerOverIcon = false;
    item.advanceTo(2200);
    EXPECT_FALSE(item.open());
}

TEST(StatusBarView, FocusLossClosesAtOnceUnlessOverIconOrPanel)
{
    StatusItem item;
    item.pointerOverIcon = true;
    item.view->mouseDown();
    item.view->isHiddenWindow(); // the click on the icon itself took the focus: the pointer is there
    EXPECT_TRUE(item.open());

    item.pointerOverIcon = false;
    item.advanceTo(100);
    item.view->isHiddenWindow(); // a click elsewhere
    EXPECT_FALSE(item.open());

    // A tray that does not tell the icon's frame: the click that took the focus arrives after the
    // check closed the panel, and must not open it again.
    item.advanceTo(250);
    item.view->mouseDown();
    EXPECT_FALSE(item.open());
    item.advanceTo(800);
    item.view->mouseDown();
    EXPECT_TRUE(item.open());
}

TEST(StatusBarView, PanelButtonsCallTheApplicationBack)
{
    StatusItem item;
    const struct {
        const char* button;
        std::function<QAbstractButton*(StatusView*)> find;
        QStringList calls;
    } cases[] = {
        {"open main window (text)", [](StatusView* v) -> QAbstractButton* { return v->openMainBut(); }, {QStringLiteral("showMainWindow")}},
        {"open main window (image)", [](StatusView* v) -> QAbstractButton* { return v->openMainButton(); }, {QStringLiteral("showMainWindow")}},
        {"process manager", [](StatusView* v) -> QAbstractButton* { return v->freeUpBut(); }, {QStringLiteral("freeUpButtonAction")}},
        {"junk cleaner", [](StatusView* v) -> QAbstractButton* { return v->optimizeBut(); }, {QStringLiteral("optimizeButtonAction")}},
        {"settings", [](StatusView* v) -> QAbstractButton* { return v->settingBut(); }, {}},
    };
    item.machine.existing = {QStringLiteral("/System/Applications/System Settings.app")};
    for (const auto& c : cases) {
        item.advanceTo(item.now + 1000);
        item.view->mouseDown();
        ASSERT_TRUE(item.open()) << c.button;
        item.delegate.calls.clear();
        StatusView* panel = item.view->statusView();
        ASSERT_TRUE(spinUntil([&] { return c.find(panel)->isEnabled(); }, 3000)) << c.button;
        click(c.find(panel));
        EXPECT_EQ(item.delegate.calls, c.calls) << c.button;
        EXPECT_FALSE(item.open()) << c.button; // every one closes the panel
        EXPECT_FALSE(panel->timerRunning()) << c.button;
    }
    EXPECT_EQ(item.machine.opened, QStringList{QStringLiteral("/System/Applications/System Settings.app")});
}

// The panel opens inside the available area of the screen that holds the item, wherever on the
// top edge the item is, 5 points below it (10 more kept for the arrow's room).
TEST(StatusBarView, PanelOpensInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        QRect item;
    } cases[] = {
        {"top right", QRect(area.right() - 23, area.top(), 24, 22)},
        {"top left", QRect(area.left(), area.top(), 24, 22)},
        {"middle", QRect(area.center().x() - 12, area.top(), 24, 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatusItem item(c.item);
        item.view->mouseDown();
        ASSERT_TRUE(item.open());
        const QRect window = item.view->attachedWindow()->geometry();
        EXPECT_TRUE(area.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "×" << window.height();
        EXPECT_EQ(window.top(), c.item.bottom() + 1 + 5);
        if (QString(c.name) == "middle") { // room on both sides: centred under the item
            EXPECT_LE(std::abs(window.center().x() - c.item.center().x()), 1);
        }
    }
}

TEST(StatusBarView, PanelHangsAboveAnItemAtTheBottomOfTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QSizeF window(244, 244);
    EXPECT_EQ(StatusBarView::panelSide(QPointF(640, 22), window, screen), 1);  // a bar at the top
    EXPECT_EQ(StatusBarView::panelSide(QPointF(640, 800), window, screen), 3); // a bar at the bottom
    EXPECT_EQ(StatusBarView::panelSide(QPointF(640, 200), window, QRect(0, 0, 1280, 300)), 1); // fits nowhere: below
}
