/*
 * Splits mouse input by button: a right press ends here, its release goes to the delegate if one
 * is set, and the other buttons take ListOutlineView's path unchanged.
 */
#include "Public/NewOutlineView.h"

#include "Public/CustomHeaderCell.h"
#include "Public/NewOutlineViewDelegate.h"

#include <QMouseEvent>

NewOutlineView::NewOutlineView(QWidget* parent)
    : ListOutlineView(true, parent)
{
}

void NewOutlineView::_setupHeaderCell() { CustomHeaderCell::installOn(this); }

void NewOutlineView::mousePressEvent(QMouseEvent* event)
{
    // Accepting the event keeps it from propagating to the parent widget.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    ListOutlineView::mousePressEvent(event);
}

void NewOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (m_aDelegate)
            m_aDelegate->listRightMouseDown(event);
        return;
    }
    ListOutlineView::mouseReleaseEvent(event);
}
