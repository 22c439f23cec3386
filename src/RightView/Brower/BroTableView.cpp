/*
 * Sets the table up for display only: cells cannot be edited, clicks select nothing, and it takes
 * no keyboard focus.
 */
#include "RightView/Brower/BroTableView.h"

#include <QHeaderView>

BroTableView::BroTableView(QWidget* parent) : CustomTableView(parent)
{
    horizontalHeader()->hide();
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
}
