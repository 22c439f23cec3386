/*
 * Paints a tree view with its own row background and one highlighted row. Rows are numbered by
 * walking the shown items from the first visible one, and each conversion between row and item
 * repeats that walk. A paint resolves the highlighted item once, and the row drawing then compares
 * each row with it.
 */
#include "Public/ListOutlineView.h"

#include "Public/Colors.h"
#include "Public/CustomHeaderCell.h"
#include "Public/ListRowStyle.h"

#include <QPainter>

ListOutlineView::ListOutlineView(bool withSharedHeader, QWidget* parent)
    : QTreeView(parent)
{
    if (withSharedHeader)
        CustomHeaderCell::installOn(this);
    ListRowStyle::switchOffSelectionHighlight(this);
}

void ListOutlineView::setRowNum(qint64 row)
{
    m_rowNum = row;
    // Repaints everything, because both the old and the new highlighted row change.
    viewport()->update();
}

qint64 ListOutlineView::rowForIndex(const QModelIndex& index) const
{
    if (!model() || !index.isValid())
        return -1;
    // The walk starts in column 0, so an index from another column is first moved there to compare
    // equal.
    const QModelIndex target = index.siblingAtColumn(0);
    qint64 row = 0;
    for (QModelIndex shown = firstShownIndex(); shown.isValid(); shown = indexBelow(shown), ++row) {
        if (shown == target)
            return row;
    }
    return -1;
}

QModelIndex ListOutlineView::indexForRow(qint64 row) const
{
    if (!model() || row < 0)
        return {};
    QModelIndex shown = firstShownIndex();
    // Running past the last shown item makes the index invalid, which ends the loop and is the
    // answer.
    for (qint64 i = 0; i < row && shown.isValid(); ++i)
        shown = indexBelow(shown);
    return shown;
}

// Hidden top-level rows are skipped so that row 0 is one the user can see.
QModelIndex ListOutlineView::firstShownIndex() const
{
    const int topRows = model()->rowCount(rootIndex());
    for (int row = 0; row < topRows; ++row) {
        if (!isRowHidden(row, rootIndex()))
            return model()->index(row, 0, rootIndex());
    }
    return {};
}

QModelIndex ListOutlineView::highlightedIndex() const { return indexForRow(m_rowNum); }

QColor ListOutlineView::highlightColor() const { return getListSelectionColor(); }

void ListOutlineView::paintEvent(QPaintEvent* event)
{
    // Resolved once per paint rather than once per row.
    m_paintedHighlight = highlightedIndex();
    QTreeView::paintEvent(event);
}

void ListOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool highlighted = m_paintedHighlight.isValid() && m_paintedHighlight == index.siblingAtColumn(0);
    // Spans the whole viewport, so the fill also covers the indentation and the space beyond the
    // last column. It has to come before the base call, which draws the cells on top.
    const QRect rowRect(0, option.rect.y(), viewport()->width(), option.rect.height());
    ListRowStyle::fillRow(painter, rowRect, highlighted, highlightColor());
    QTreeView::drawRow(painter, option, index);
}
