/*
 * Paints a table's row backgrounds itself, with one row in the selection colour, and lets the base
 * class draw the cells on top. Changing the highlighted row repaints the viewport, and the paint
 * handler compares that number with each visible row.
 */
#include "Public/CustomTableView.h"

#include "Public/Colors.h"
#include "Public/CustomHeaderCell.h"
#include "Public/ListRowStyle.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

CustomTableView::CustomTableView(QWidget* parent)
    : QTableView(parent)
{
    _setupHeaderCell();
    // The lists number no rows in a side header.
    verticalHeader()->hide();
    ListRowStyle::switchOffSelectionHighlight(this);
}

void CustomTableView::_setupHeaderCell() { CustomHeaderCell::installOn(this); }

void CustomTableView::setRowNum(int row)
{
    m_rowNum = row;
    viewport()->update();
}

void CustomTableView::paintEvent(QPaintEvent* event)
{
    // Row backgrounds first, across the whole width of the list, then the cells over them.
    if (model()) {
        const QHeaderView* rows = verticalHeader();
        const int first = rows->visualIndexAt(event->rect().top());
        int last = rows->visualIndexAt(event->rect().bottom());
        // visualIndexAt gives -1 below the last row, so painting then runs to the final row. An
        // empty list gives -1 for the first row too and paints nothing.
        if (last < 0)
            last = rows->count() - 1;
        if (first >= 0) {
            QPainter painter(viewport());
            for (int visual = first; visual <= last; ++visual) {
                // The highlight follows the logical row, whatever its position on screen.
                const int row = rows->logicalIndex(visual);
                if (rows->isSectionHidden(row))
                    continue;
                const QRect rowRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
                ListRowStyle::fillRow(&painter, rowRect, row == m_rowNum, getListSelectionColor());
            }
        }
    }
    QTableView::paintEvent(event);
}
