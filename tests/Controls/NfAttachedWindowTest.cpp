// The attached pop-up window on the offscreen screen: its look, its outline, its place beside the
// parent, and what losing the focus does.
#include "Platform/SystemVersion.h"
#include "Public/NfAttachedWindow.h"
#include "Public/NfAttachedWindowDelegate.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A 200 × 100 view that paints nothing itself, so the panel shows through.
QWidget* newView()
{
    auto* view = new QWidget;
    view->resize(200, 100);
    return view;
}

class CountingDelegate : public NfAttachedWindowDelegate
{
public:
    void closeMattachedWindow() override { ++calls; }
    int calls = 0;
};

class NfAttachedWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setGeometry(100, 100, 600, 400);
        parent.show();
        QApplication::processEvents();
    }
    void TearDown() override { SystemVersion::setOverride(std::nullopt); }

    QImage render(NfAttachedWindow* window)
    {
        window->show();
        QApplication::processEvents();
        return window->grab().toImage();
    }

    QWidget parent;
};

TEST_F(NfAttachedWindowTest, NullViewGivesNoWindow)
{
    const std::function<NfAttachedWindow*()> forms[] = {
        [&] { return NfAttachedWindow::create(nullptr, {10, 10}, &parent, 1, 0, 1.0f); },
        [&] { return NfAttachedWindow::createInWindowAtDistance(nullptr, {10, 10}, &parent, 4); },
        [&] { return NfAttachedWindow::createOnSideAtDistance(nullptr, {10, 10}, 1, 4); },
        [&] { return NfAttachedWindow::createAtDistance(nullptr, {10, 10}, 4); },
        [&] { return NfAttachedWindow::createInWindow(nullptr, {10, 10}, &parent); },
        [&] { return NfAttachedWindow::createOnSide(nullptr, {10, 10}, 1); },
        [&] { return NfAttachedWindow::create(nullptr, {10, 10}); },
    };
    for (const auto& form : forms)
        EXPECT_EQ(form(), nullptr);
}

TEST_F(NfAttachedWindowTest, LookFlagZeroIsFaintAnyOtherValueOpaque)
{
    SystemVersion::setOverride(SystemVersionTriple{11, 0, 0}); // no outline, to read the fill alone
    const struct {
        float flag;
        bool faint;
    } cases[] = {{0.0f, true}, {0.8f, false}, {1.0f, false}};
    for (const auto& c : cases) {
        NfAttachedWindow* window = NfAttachedWindow::create(newView(), {300, 200}, &parent, 1, 0, c.flag);
        const QImage image = render(window);
        const QColor fill = image.pixelColor(100, 50);
        EXPECT_EQ(fill.red(), 255) << c.flag;
        EXPECT_NEAR(fill.alpha(), c.faint ? 51 : 255, 1) << c.flag;
        EXPECT_NEAR(window->windowOpacity(), c.faint ? 0.3 : 1.0, 0.01) << c.flag;
        EXPECT_EQ(window->hasShadow(), !c.faint) << c.flag;
        EXPECT_EQ(window->windowFlags().testFlag(Qt::NoDropShadowWindowHint), c.faint) << c.flag;
        delete window;
    }

    // The shorter forms all take the faint look.
    std::unique_ptr<NfAttachedWindow> shorter(NfAttachedWindow::createInWindow(newView(), {300, 200}, &parent));
    EXPECT_NEAR(shorter->windowOpacity(), 0.3, 0.01);
}

TEST_F(NfAttachedWindowTest, OutlineBeforeVersion1016Only)
{
    const struct {
        SystemVersionTriple version;
        float borderWidth;
    } cases[] = {{{10, 15, 7}, 0.2f}, {{11, 0, 0}, 0.0f}, {{10, 13, 6}, 0.2f}};
    for (const auto& c : cases) {
        SystemVersion::setOverride(c.version);
        std::unique_ptr<NfAttachedWindow> window(NfAttachedWindow::create(newView(), {300, 200}, &parent, 1, 0, 1.0f));
        EXPECT_FLOAT_EQ(window->borderWidth(), c.borderWidth);
        EXPECT_EQ(window->borderColor(), QColor(34, 39, 47));

        // The panel's left edge is pixel column 1; the outline darkens it from inside.
        const QImage image = render(window.get());
        const QColor edge = image.pixelColor(1, 52);
        if (c.borderWidth > 0)
            EXPECT_LT(edge.red(), 245) << c.version.major << "." << c.version.minor;
        else
            EXPECT_EQ(edge.red(), 255) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(image.pixelColor(0, 52).alpha(), 0) << "outside the panel";
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "outside the rounded corner";
    }
}

TEST_F(NfAttachedWindowTest, StandsBelowOrAboveThePointInTheParent)
{
    const QPoint anchor = parent.mapToGlobal(QPoint(250, 50));

    std::unique_ptr<NfAttachedWindow> below(NfAttachedWindow::create(newView(), {250, 50}, &parent, 1, 0, 1.0f));
    EXPECT_EQ(below->geometry(), QRect(anchor.x() - 102, anchor.y(), 204, 104));

    std::unique_ptr<NfAttachedWindow> above(NfAttachedWindow::create(newView(), {250, 50}, &parent, 3, 7, 1.0f));
    EXPECT_EQ(above->geometry(), QRect(anchor.x() - 102, anchor.y() - 7 - 104, 204, 104));

    // An arrow below the panel lengthens the window downwards and keeps the view on top.
    above->setArrowHeight(10);
    EXPECT_EQ(above->geometry(), QRect(anchor.x() - 102, anchor.y() - 7 - 114, 204, 114));
    QWidget* view = above->findChild<QWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(2, 2, 200, 100));

    // Below the point the arrow goes above the view.
    below->setArrowHeight(10);
    EXPECT_EQ(below->geometry(), QRect(anchor.x() - 102, anchor.y(), 204, 114));
    EXPECT_EQ(below->findChild<QWidget*>()->geometry(), QRect(2, 12, 200, 100));
}

TEST_F(NfAttachedWindowTest, AutomaticSideNearTheScreenBottomExtendsUpwardsToTheRight)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), screen);

    // A point 40 above the screen's bottom edge: no room below, room to the right, and a centred
    // panel would reach below the parent's bottom, so it extends upwards from the point (side 6,
    // inset 6).
    const QPoint global(screen.left() + 300, screen.bottom() + 1 - 40);
    parent.setGeometry(screen.left() + 100, screen.bottom() + 1 - 500, 600, 400);
    QApplication::processEvents();
    const QPointF local = parent.mapFromGlobal(QPointF(global));

    std::unique_ptr<NfAttachedWindow> window(NfAttachedWindow::createInWindow(newView(), local, &parent));
    EXPECT_EQ(window->side(), 6);
    EXPECT_EQ(window->geometry(), QRect(global.x(), global.y() + 6 - 104, 204, 104));

    // Stored as given by setPoint, 12 included: the corner then sits at the point.
    window->setPoint(local, 12);
    EXPECT_EQ(window->side(), 12);
    EXPECT_EQ(window->geometry(), QRect(global.x(), global.y() - 104, 204, 104));
}

TEST_F(NfAttachedWindowTest, LosingTheFocusOnlyTellsTheDelegate)
{
    std::unique_ptr<NfAttachedWindow> window(NfAttachedWindow::create(newView(), {300, 200}, &parent, 1, 0, 1.0f));
    window->show();
    QApplication::processEvents();

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_TRUE(window->isVisible()) << "no delegate: nothing happens";

    CountingDelegate delegate;
    window->setMattachedWDelegate(&delegate);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_TRUE(window->isVisible()) << "the owner closes it, not the window";
}

TEST_F(NfAttachedWindowTest, CloseCommandClosesTheParent)
{
    NfAttachedWindow* window = NfAttachedWindow::create(newView(), {300, 200}, &parent, 1, 0, 1.0f);
    window->show();
    window->performClose();
    EXPECT_FALSE(parent.isVisible());
}

} // namespace
