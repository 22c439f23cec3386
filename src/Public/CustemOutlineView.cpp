/*
 * Works out which row of an outline list is highlighted and in what colour. The row is read from
 * the selection model each time it is asked for, so no copy has to be kept in step, and a
 * selection change repaints the viewport. The stored row number plays no part in the answer.
 */
#include "Public/CustemOutlineView.h"

#include "Public/Colors.h"
#include "Public/CustomHeaderCell.h"

#include <QItemSelectionModel>

CustemOutlineView::CustemOutlineView(QWidget* parent)
    : ListOutlineView(true, parent)
{
}

void CustemOutlineView::_setupHeaderCell() { CustomHeaderCell::installOn(this); }

void CustemOutlineView::setRowNum(qint64 row) { m_rowNum = row; }

// The selected row: the current item's when it is selected (the one chosen last), else the first
// selected one.
QModelIndex CustemOutlineView::highlightedIndex() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = selection->currentIndex();
    // An item can be current without being selected, for instance after a Ctrl-click deselects it,
    // so both are tested.
    if (current.isValid() && selection->isSelected(current))
        return current.siblingAtColumn(0);
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first().siblingAtColumn(0);
}

QColor CustemOutlineView::highlightColor() const { return getColor(61, 142, 237, 1); }

void CustemOutlineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    ListOutlineView::selectionChanged(selected, deselected);
    viewport()->update();
}
