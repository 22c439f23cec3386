/*
 * Repaints the whole viewport once the base list has handled a selection change, not just the rows
 * involved.
 */
#include "Public/SocialOutlineView.h"

SocialOutlineView::SocialOutlineView(QWidget* parent)
    : ListOutlineView(false, parent)
{
}

void SocialOutlineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    ListOutlineView::selectionChanged(selected, deselected);
    viewport()->update();
}
