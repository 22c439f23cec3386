// The shared list look over the five list views: the highlighted row, no platform selection
// highlight, and the shared header.
#include "Public/BgTableView.h"
#include "Public/Colors.h"
#include "Public/CustemOutlineView.h"
#include "Public/CustomHeaderCell.h"
#include "Public/CustomTableView.h"
#include "Public/ListRowStyle.h"
#include "Public/NewOutlineView.h"
#include "Public/SocialOutlineView.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

const QColor kRow = getColor(254, 253, 255, 1);
const QColor kHighlight = getColor(226, 228, 235, 1);
const QColor kSelectedBlue = getColor(61, 142, 237, 1);

// Three rows of one empty column, so nothing but the row backgrounds shows.
QStandardItemModel* flatModel(QObject* parent, int rows = 3)
{
    auto* model = new QStandardItemModel(rows, 1, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Name")});
    return model;
}

// Layout has to settle before a row is measured or grabbed, hence the pass through the event loop.
void showView(QAbstractItemView& view)
{
    view.resize(320, 240);
    view.show();
    QApplication::processEvents();
}

// The colour at the right-hand end of a row, away from any cell content.
QColor rowColour(QAbstractItemView& view, const QModelIndex& index)
{
    // The image and visualRect both use viewport coordinates, so the header's height needs no
    // correction. The index must be showing, since the rectangle of a hidden row is empty and
    // gives no usable y.
    const QImage image = view.viewport()->grab().toImage();
    const QRect cell = view.visualRect(index);
    // The x comes from the viewport and only the y from the cell, so this also fails if the
    // background stops at the last column.
    return image.pixelColor(view.viewport()->width() - 4, cell.center().y());
}

QColor rowColour(QAbstractItemView& view, int row) { return rowColour(view, view.model()->index(row, 0)); }

template <typename View>
class RowNumViews : public ::testing::Test
{
};

using RowNumViewTypes = ::testing::Types<CustomTableView, BgTableView, NewOutlineView, SocialOutlineView>;
TYPED_TEST_SUITE(RowNumViews, RowNumViewTypes);

// The highlight follows rowNum, which starts at 0 without any selection. Each colour check grabs
// the viewport anew, so a changed rowNum has to show without any further call.
TYPED_TEST(RowNumViews, PaintsRowNumInTheSelectionColourStartingAtRowZero)
{
    TypeParam view;
    view.setModel(flatModel(&view));
    showView(view);

    EXPECT_EQ(view.rowNum(), 0);
    EXPECT_EQ(rowColour(view, 0), kHighlight);
    EXPECT_EQ(rowColour(view, 1), kRow);
    EXPECT_EQ(rowColour(view, 2), kRow);

    view.setRowNum(2);
    EXPECT_EQ(rowColour(view, 0), kRow);
    EXPECT_EQ(rowColour(view, 1), kRow);
    EXPECT_EQ(rowColour(view, 2), kHighlight);

    // -1 matches no row, which leaves the list without a highlight.
    view.setRowNum(-1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(rowColour(view, row), kRow) << "row " << row;
}

TYPED_TEST(RowNumViews, SelectionDrawsNoPlatformHighlight)
{
    TypeParam view;
    view.setModel(flatModel(&view));
    showView(view);

    const QModelIndex second = view.model()->index(1, 0);
    // Row 1 becomes both current and selected while rowNum stays at 0, so a colour taken from
    // either state would show on row 1.
    view.selectionModel()->setCurrentIndex(second, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(view.selectionModel()->isSelected(second));

    // Inside the selected cell as well as past it: the row keeps its own colour.
    const QImage image = view.viewport()->grab().toImage();
    const QRect cell = view.visualRect(second);
    EXPECT_EQ(image.pixelColor(cell.left() + 10, cell.center().y()), kRow);
    EXPECT_EQ(rowColour(view, 1), kRow);
    EXPECT_EQ(rowColour(view, 0), kHighlight);
}

// Expanded, the rows count from the top as parent 0, its children 1 and 2, last item 3. A child
// therefore has a row number of its own, unlike the model's row, which restarts at 0 under each
// parent.
TEST(ListOutlineView, CountsRowsAsShownOverExpandedItems)
{
    NewOutlineView view;
    auto* model = new QStandardItemModel(&view);
    auto* parent = new QStandardItem(QString());
    parent->appendRow(new QStandardItem(QString()));
    parent->appendRow(new QStandardItem(QString()));
    model->appendRow(parent);
    model->appendRow(new QStandardItem(QString()));
    view.setModel(model);
    view.expandAll();
    showView(view);

    const QModelIndex secondChild = model->index(1, 0, model->index(0, 0));
    const QModelIndex lastTop = model->index(1, 0);
    EXPECT_EQ(view.rowForIndex(secondChild), 2);
    EXPECT_EQ(view.rowForIndex(lastTop), 3);
    EXPECT_EQ(view.indexForRow(2), secondChild);
    EXPECT_FALSE(view.indexForRow(4).isValid());

    view.setRowNum(2);
    EXPECT_EQ(rowColour(view, secondChild), kHighlight);
    EXPECT_EQ(rowColour(view, lastTop), kRow);

    // Collapsed, only two rows show: row 2 is past the end and the last item is row 1.
    view.collapseAll();
    QApplication::processEvents();
    EXPECT_EQ(view.rowForIndex(secondChild), -1);
    EXPECT_EQ(view.rowForIndex(lastTop), 1);
    EXPECT_EQ(rowColour(view, model->index(0, 0)), kRow);
    EXPECT_EQ(rowColour(view, lastTop), kRow);
    // The same item was row 3 while expanded. Collapsing renumbers it but does not move the
    // highlight along, so the number has to be set again.
    view.setRowNum(1);
    EXPECT_EQ(rowColour(view, lastTop), kHighlight);
}

// Here the selection decides the colour: with rowNum at 0 and row 1 selected, row 1 is blue and
// row 0 plain. The number is still stored and returned, it just isn't painted.
TEST(CustemOutlineView, PaintsTheSelectedRowBlueWhateverRowNumHolds)
{
    CustemOutlineView view;
    view.setModel(flatModel(&view));
    showView(view);

    // Nothing selected: every row near-white, row 0 included.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(rowColour(view, row), kRow) << "row " << row;

    view.setRowNum(0);
    const QModelIndex second = view.model()->index(1, 0);
    view.selectionModel()->setCurrentIndex(second, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(rowColour(view, 1), kSelectedBlue);
    EXPECT_EQ(rowColour(view, 0), kRow);
    EXPECT_EQ(view.rowNum(), 0);

    view.selectionModel()->clearSelection();
    EXPECT_EQ(rowColour(view, 1), kRow);
}

template <typename View>
QHeaderView* headerOf(View& view)
{
    // Table views have horizontalHeader() and tree views header(). The branch that does not fit
    // View is discarded at compile time, so neither type needs the other's method.
    if constexpr (std::is_base_of_v<QTableView, View>)
        return view.horizontalHeader();
    else
        return view.header();
}

template <typename View>
class SharedHeaderViews : public ::testing::Test
{
};

using SharedHeaderViewTypes = ::testing::Types<CustomTableView, BgTableView, NewOutlineView, CustemOutlineView>;
// SocialOutlineView is left out because it keeps a different header, tested separately below.
TYPED_TEST_SUITE(SharedHeaderViews, SharedHeaderViewTypes);

TYPED_TEST(SharedHeaderViews, HaveTheSharedHeaderTwentySixHighAndKeepItOnSetupAgain)
{
    TypeParam view;
    auto* model = flatModel(&view);
    model->setColumnCount(2);
    view.setModel(model);
    showView(view);

    QHeaderView* header = headerOf(view);
    ASSERT_NE(qobject_cast<CustomHeaderCell*>(header), nullptr);
    EXPECT_EQ(header->height(), CustomHeaderCell::kHeaderHeight);

    // A width of 150 marks this header: a second setup that built a new one would change the
    // pointer or lose the width.
    header->resizeSection(0, 150);
    view._setupHeaderCell();
    EXPECT_EQ(headerOf(view), header);
    EXPECT_EQ(header->sectionSize(0), 150);
}

TEST(SocialOutlineView, KeepsItsOwnHeader)
{
    SocialOutlineView view;
    view.setModel(flatModel(&view));
    showView(view);
    EXPECT_EQ(qobject_cast<CustomHeaderCell*>(view.header()), nullptr);
    EXPECT_FALSE(view.header()->isHidden());
}

TEST(CustomHeaderCell, InstallingOverAPlainHeaderKeepsItsColumns)
{
    QTreeView view;
    auto* model = flatModel(&view);
    model->setColumnCount(3);
    view.setModel(model);
    // Must be off before the resize: with section 2 hidden, section 1 is the last visible one and
    // would be stretched away from 170.
    view.header()->setStretchLastSection(false);
    view.header()->resizeSection(1, 170);
    view.header()->hideSection(2);

    CustomHeaderCell::installOn(&view);
    // Fetched again because installOn puts a different header object in the view.
    auto* header = qobject_cast<CustomHeaderCell*>(view.header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->count(), 3);
    EXPECT_EQ(header->sectionSize(1), 170);
    EXPECT_TRUE(header->isSectionHidden(2));
    EXPECT_FALSE(header->stretchLastSection());
}

} // namespace
