/*
 * Drives a menu row and a rounded backdrop with synthetic enter, leave and press events, then
 * judges them by rendered pixels and by what recording delegates collected. The views report only
 * to a delegate that has been set, so both tests send events with and without one. Presses have a
 * second possible path, from a row up to its parent, which a counting menu widget watches.
 */
#include "Public/BaseWbgView.h"
#include "Public/Colors.h"
#include "Public/SortSelectBgView.h"
#include "WidgetProbe.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kHighlight = getColor(10, 132, 255, 1);

// The menu the rows sit in; it counts the presses that reach it.
class Menu : public QWidget
{
public:
    int presses = 0;

protected:
    // Qt offers a press that a child does not accept to its parent, so a row letting one through
    // would raise this count.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

struct SortRecorder : SortSelectBgViewDelegate {
    void selectSortType(SortSelectBgView* view) override { rows.push_back(view); }
    std::vector<SortSelectBgView*> rows;
};

struct DropRecorder : BaseWbgViewDelegate {
    void dropMouseEixtView(bool exited) override { calls.push_back(exited); }
    std::vector<bool> calls;
};

} // namespace

TEST(SortSelectBgView, HighlightsTheRowUnderTheMouseAndReportsAPressThatGoesNoFurther)
{
    Menu menu;
    menu.resize(120, 90);
    SortSelectBgView* rows[3];
    SortRecorder recorder;
    for (int i = 0; i < 3; ++i) {
        rows[i] = new SortSelectBgView(&menu);
        rows[i]->setGeometry(0, i * 30, 120, 30);
        rows[i]->setDelegate(&recorder);
        auto* label = new QLabel(QStringLiteral("方法"), rows[i]);
        label->move(10, 5);
    }
    // Samples each row at mid-height, y 15, 45 and 75, near its right end and away from the start
    // of the label.
    auto highlighted = [&menu] {
        const QImage shown = probe::render(&menu);
        std::vector<bool> lit;
        for (int i = 0; i < 3; ++i)
            lit.push_back(probe::near(probe::pixel(shown, 110, i * 30 + 15), kHighlight));
        return lit;
    };

    EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false}));
    probe::enter(rows[0]);
    probe::leave(rows[0]);
    probe::enter(rows[1]);
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, true, false}));
    probe::leave(rows[1]);
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false}));

    // A press, also one on a row's label, is reported with its row and never reaches the menu.
    probe::press(rows[2], QPointF(60, 15));
    QWidget* label = rows[1]->findChild<QLabel*>();
    probe::press(label, QPointF(2, 2));
    // Order matters here: the second press landed on the label, yet the recorded view is the row
    // that holds it.
    EXPECT_EQ(recorder.rows, (std::vector<SortSelectBgView*>{rows[2], rows[1]}));
    EXPECT_EQ(menu.presses, 0);

    // Without a delegate the press does nothing at all.
    rows[0]->setDelegate(nullptr);
    probe::press(rows[0], QPointF(60, 15));
    EXPECT_EQ(recorder.rows.size(), 2u);
    EXPECT_EQ(menu.presses, 0);
}

TEST(BaseWbgView, DarkRoundedBackdropThatReportsEnterAndLeave)
{
    BaseWbgView view;
    view.resize(80, 40);
    const QColor expected = probe::over(getColor(0, 0, 0, 0.16), probe::background(&view));
    EXPECT_TRUE(probe::near(probe::pixel(probe::render(&view), 40, 20), expected));
    EXPECT_FALSE(probe::near(probe::pixel(probe::render(&view), 0, 0), expected)); // rounded corner

    // Without a delegate it only draws.
    probe::enter(&view);
    probe::leave(&view);

    DropRecorder recorder;
    view.setDelegate(&recorder);
    probe::enter(&view);
    probe::leave(&view);
    // Enter reports false and leave true. The first enter and leave came before the delegate was
    // set and are not in the list.
    EXPECT_EQ(recorder.calls, (std::vector<bool>{false, true}));
}
