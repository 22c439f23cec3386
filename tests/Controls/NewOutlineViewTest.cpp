// Right clicks on the outline list go to its delegate on release and change nothing in the list.
#include "Public/NewOutlineView.h"
#include "Public/NewOutlineViewDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Copies the values out of the event instead of keeping its pointer, because the event is a local
// in send() and is gone once that returns.
class RecordingDelegate : public NewOutlineViewDelegate
{
public:
    void listRightMouseDown(QMouseEvent* event) override
    {
        types.append(event->type());
        buttons.append(event->button());
    }
    QList<QEvent::Type> types;
    QList<Qt::MouseButton> buttons;
};

struct OutlineFixture {
    OutlineFixture()
    {
        view.setModel(new QStandardItemModel(3, 1, &view));
        view.resize(320, 240);
        view.show();
        QApplication::processEvents();
    }

    void send(QEvent::Type type, Qt::MouseButton button, int row)
    {
        const QPointF local = view.visualRect(view.model()->index(row, 0)).center();
        // Qt's buttons() holds what is down after the event: the button itself on a press, nothing
        // on its release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, local, view.viewport()->mapToGlobal(local), button, held, Qt::NoModifier);
        // Item views get their mouse input through the viewport, and sendEvent returns only after
        // the event is handled, so a check can follow at once.
        QApplication::sendEvent(view.viewport(), &event);
    }

    void click(Qt::MouseButton button, int row)
    {
        send(QEvent::MouseButtonPress, button, row);
        send(QEvent::MouseButtonRelease, button, row);
    }

    NewOutlineView view;
};

TEST(NewOutlineView, ReportsTheRightButtonReleaseToItsDelegate)
{
    OutlineFixture fixture;
    RecordingDelegate delegate;
    fixture.view.setADelegate(&delegate);

    fixture.send(QEvent::MouseButtonPress, Qt::RightButton, 1);
    EXPECT_TRUE(delegate.types.isEmpty()) << "the press is not reported";
    // The count goes from 0 after the press to 1 after the release, so one full right click gives
    // one report.
    fixture.send(QEvent::MouseButtonRelease, Qt::RightButton, 1);
    ASSERT_EQ(delegate.types.size(), 1);
    EXPECT_EQ(delegate.types.first(), QEvent::MouseButtonRelease);
    EXPECT_EQ(delegate.buttons.first(), Qt::RightButton);
    EXPECT_FALSE(fixture.view.selectionModel()->hasSelection()) << "a right click selects nothing";

    // Left clicks select as usual and are not reported.
    fixture.click(Qt::LeftButton, 2);
    EXPECT_EQ(delegate.types.size(), 1);
    EXPECT_TRUE(fixture.view.selectionModel()->isRowSelected(2, QModelIndex()));

    // Row 0 is clicked while row 2 is selected, so a right click that moved or cleared the
    // selection would show here.
    fixture.click(Qt::RightButton, 0);
    EXPECT_EQ(delegate.types.size(), 2);
    EXPECT_TRUE(fixture.view.selectionModel()->isRowSelected(2, QModelIndex())) << "the selection stays";
}

// A missing delegate must not turn the right click into a normal one, so the selection stays empty
// too.
TEST(NewOutlineView, IgnoresRightClicksWithoutADelegate)
{
    OutlineFixture fixture;
    fixture.click(Qt::RightButton, 1);
    EXPECT_FALSE(fixture.view.selectionModel()->hasSelection());
    EXPECT_EQ(fixture.view.aDelegate(), nullptr);
}

} // namespace
