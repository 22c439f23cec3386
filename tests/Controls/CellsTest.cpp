#include "Public/CheckButtonCell.h"
#include "Public/ImageAndTextCell.h"
#include "Public/LagImageATextCell.h"
#include "WidgetProbe.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

QPixmap solid(int side, const QColor& color)
{
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return pixmap;
}

bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isInk(const QColor& c) { return c.red() < 160 && c.green() < 160 && c.blue() < 160; }

// A shown table without headers, so viewport coordinates start at row 0's top-left corner.
struct Table {
    Table(int rows, int columns, int rowHeight, int columnWidth)
    {
        model.setRowCount(rows);
        model.setColumnCount(columns);
        view.setModel(&model);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        view.setShowGrid(false);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(rowHeight);
        view.horizontalHeader()->setDefaultSectionSize(columnWidth);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(columns * columnWidth + 20, rows * rowHeight + 20);
        view.setPalette(QPalette(Qt::white));
        view.show();
        probe::spin(1);
    }

    QImage shown() { return probe::render(view.viewport()); }
    void press(const QPointF& pos) { probe::press(view.viewport(), pos); probe::release(view.viewport(), pos); }

    QStandardItemModel model;
    QTableView view;
};

// Records the rows whose check box reported a click.
struct ClickRecorder : CheckButtonCellDelegate {
    void clickButtonAction(CheckButtonCell*, const QModelIndex& index) override { rows.push_back(index.row()); }
    std::vector<int> rows;
};

// Starts a check-box test with the shared gate open and no reopening left pending from earlier tests.
void openGate()
{
    probe::spin(250);
    CheckButtonCell::changeVlaue();
}

} // namespace

TEST(ImageAndTextCell, IconIsScaledInto32PointsAndTextTakesTheRest)
{
    Table table(1, 1, 40, 200);
    auto* cell = new ImageAndTextCell(&table.view);
    table.view.setItemDelegate(cell);
    table.model.setData(table.model.index(0, 0), QStringLiteral("MMMMMMMM"));
    table.model.setData(table.model.index(0, 0), QColor(Qt::black), Qt::ForegroundRole);

    // Without an icon the text starts at the cell's left edge.
    QImage shown = table.shown();
    bool inkAtLeft = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            inkAtLeft = inkAtLeft || isInk(probe::pixel(shown, x, y));
    EXPECT_TRUE(inkAtLeft);

    // A 128 × 128 icon in a 40-high row: 32 × 32, 4 below the row's top; the text moves past it.
    table.model.setData(table.model.index(0, 0), solid(128, Qt::red), Qt::DecorationRole);
    shown = table.shown();
    EXPECT_TRUE(isRed(probe::pixel(shown, 0, 4)));
    EXPECT_TRUE(isRed(probe::pixel(shown, 31, 35)));
    EXPECT_FALSE(isRed(probe::pixel(shown, 16, 3)));
    EXPECT_FALSE(isRed(probe::pixel(shown, 16, 36)));
    EXPECT_FALSE(isRed(probe::pixel(shown, 32, 20)));
    bool inkInSlice = false;
    bool inkAfter = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (isInk(probe::pixel(shown, x, y)))
                (x < 35 ? inkInSlice : inkAfter) = true;
    EXPECT_FALSE(inkInSlice);
    EXPECT_TRUE(inkAfter);
}

TEST(LagImageATextCell, LayoutWithAndWithoutSubtitle)
{
    const QRectF cell(0, 0, 300, 44);
    const double titleHeight = 16;

    auto with = LagImageATextCell::layoutFor(cell, true, titleHeight, QSizeF(80, 12));
    EXPECT_EQ(with.icon, QRectF(9, 10, 22, 22));
    EXPECT_EQ(with.title.topLeft(), QPointF(39, 7));
    EXPECT_EQ(with.subtitle, QRectF(39, 25, 80, 12));

    // A subtitle wider than the room left is cut 10 before the cell's right edge, also in a column that
    // does not start at the view's left.
    auto wide = LagImageATextCell::layoutFor(cell.translated(100, 50), true, titleHeight, QSizeF(900, 12));
    EXPECT_EQ(wide.subtitle, QRectF(139, 75, 300 - 39 - 10, 12));

    auto without = LagImageATextCell::layoutFor(cell, false, titleHeight, QSizeF());
    EXPECT_EQ(without.title.topLeft(), QPointF(14, 14)); // centred vertically
    EXPECT_TRUE(without.subtitle.isEmpty());
    EXPECT_TRUE(without.icon.isEmpty());
}

TEST(LagImageATextCell, DrawsTheSubtitleUnderTheTitleAndClipsIt)
{
    Table table(1, 1, 100, 200);
    table.view.setItemDelegate(new LagImageATextCell(&table.view));
    const QModelIndex index = table.model.index(0, 0);
    table.model.setData(index, QStringLiteral("A"));
    table.model.setData(index, QColor(Qt::black), Qt::ForegroundRole);
    table.model.setData(index, QString(60, QLatin1Char('W')), LagImageATextCell::SubtitleRole);

    // The title sits near the top; the subtitle's ink lies in 25..45 and stops 10 before the edge.
    auto inkIn = [&table](int x0, int x1, int y0, int y1) {
        const QImage shown = table.shown();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (isInk(probe::pixel(shown, x, y)) || probe::pixel(shown, x, y).lightness() < 235)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(14, 190, 25, 45));
    EXPECT_FALSE(inkIn(190, 200, 0, 100));

    // Without a subtitle the title is centred and nothing is drawn under the top half.
    table.model.setData(index, QString(), LagImageATextCell::SubtitleRole);
    EXPECT_FALSE(inkIn(0, 200, 25, 40));
    EXPECT_TRUE(inkIn(0, 200, 40, 60));
}

TEST(CheckButtonCell, ImageSitsAtAFixedXOfTheView)
{
    for (bool qq : {true, false}) {
        Table table(1, 1, 40, 60);
        auto* cell = new CheckButtonCell(&table.view);
        cell->setIsQQ(qq);
        table.view.setItemDelegate(cell);
        table.model.setData(table.model.index(0, 0), solid(16, Qt::red), Qt::DecorationRole);
        const QImage shown = table.shown();
        const int left = qq ? 19 : 23;
        EXPECT_FALSE(isRed(probe::pixel(shown, left - 1, 20))) << qq;
        EXPECT_TRUE(isRed(probe::pixel(shown, left, 12))) << qq;
        EXPECT_TRUE(isRed(probe::pixel(shown, left + 15, 27))) << qq;
        EXPECT_FALSE(isRed(probe::pixel(shown, left + 16, 20))) << qq;
        EXPECT_FALSE(isRed(probe::pixel(shown, left, 11))) << qq;
    }
}

TEST(CheckButtonCell, HitAreaIsHalfOpenAndMeasuredFromTheRowTop)
{
    Table table(3, 1, 50, 80);
    auto* cell = new CheckButtonCell(&table.view);
    ClickRecorder recorder;
    cell->setDelegate(&recorder);
    table.view.setItemDelegate(cell);
    openGate();

    struct Case {
        QPointF pos; // in row 1, whose top is at 50
        bool reported;
    };
    const Case cases[] = {
        {{21, 65}, true},  {{40.9, 84.9}, true}, {{30, 70}, true},  {{20.9, 70}, false},
        {{41, 70}, false}, {{30, 64.9}, false},  {{30, 85}, false},
    };
    for (const Case& c : cases) {
        CheckButtonCell::changeVlaue();
        recorder.rows.clear();
        table.press(c.pos);
        EXPECT_EQ(recorder.rows, c.reported ? std::vector<int>{1} : std::vector<int>{})
            << c.pos.x() << "," << c.pos.y();
        // The press goes on to the view: the row is selected either way.
        EXPECT_EQ(table.view.currentIndex().row(), 1);
    }
}

TEST(CheckButtonCell, HitAreaXIsAbsoluteInTheViewNotRelativeToTheCell)
{
    Table table(1, 2, 50, 60);
    table.view.horizontalHeader()->setMinimumSectionSize(1);
    table.view.horizontalHeader()->resizeSection(0, 10); // column 1 starts at x 10
    auto* cell = new CheckButtonCell(&table.view);
    ClickRecorder recorder;
    cell->setDelegate(&recorder);
    table.view.setItemDelegateForColumn(1, cell);
    openGate();

    table.press(QPointF(25, 20)); // 15 into the cell, 25 into the view
    ASSERT_EQ(recorder.rows.size(), 1u);

    CheckButtonCell::changeVlaue();
    table.press(QPointF(45, 20)); // 35 into the cell, 45 into the view
    EXPECT_EQ(recorder.rows.size(), 1u);
}

TEST(CheckButtonCell, OneGateForAllCheckBoxesForAFifthOfASecond)
{
    Table first(3, 1, 50, 80);
    Table second(1, 1, 50, 80);
    auto* firstCell = new CheckButtonCell(&first.view);
    auto* secondCell = new CheckButtonCell(&second.view);
    ClickRecorder recorder;
    firstCell->setDelegate(&recorder);
    secondCell->setDelegate(&recorder);
    first.view.setItemDelegate(firstCell);
    second.view.setItemDelegate(secondCell);
    openGate();

    first.press(QPointF(30, 20));   // row 0: reported
    first.press(QPointF(30, 120));  // row 2 at once: dropped
    second.press(QPointF(30, 20));  // another list at once: dropped too
    EXPECT_EQ(recorder.rows, std::vector<int>{0});

    probe::spin(260);
    first.press(QPointF(30, 120));
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 2}));

    // A click without a delegate still closes the gate.
    openGate();
    firstCell->setDelegate(nullptr);
    first.press(QPointF(30, 20));
    firstCell->setDelegate(&recorder);
    first.press(QPointF(30, 70));
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 2}));
    probe::spin(260);
    first.press(QPointF(30, 70));
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 2, 1}));
}

TEST(CheckButtonCell, OwnerMayRebuildItsRowsWhenTold)
{
    Table table(2, 1, 50, 80);
    auto* cell = new CheckButtonCell(&table.view);
    struct Rebuilder : CheckButtonCellDelegate {
        QStandardItemModel* model = nullptr;
        int calls = 0;
        void clickButtonAction(CheckButtonCell*, const QModelIndex&) override
        {
            ++calls;
            model->clear();
            model->setRowCount(2);
            model->setColumnCount(1);
        }
    } rebuilder;
    rebuilder.model = &table.model;
    cell->setDelegate(&rebuilder);
    table.view.setItemDelegate(cell);
    openGate();

    table.press(QPointF(30, 70));
    EXPECT_EQ(rebuilder.calls, 1);
    EXPECT_EQ(table.model.rowCount(), 2);
}
