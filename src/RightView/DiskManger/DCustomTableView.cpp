/*
 * A list that paints its own row backgrounds beneath the items and marks one row by number,
 * independently of Qt's selection, which is switched off. Right presses go to a handler instead of
 * the base class.
 */
#include "RightView/DiskManger/DCustomTableView.h"

#include "Public/Colors.h"

#include <QMouseEvent>
#include <QPainter>

DCustomTableView::DCustomTableView(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListWidget { background: rgb(254, 253, 255); }"));
}

void DCustomTableView::setSelectNum(int row)
{
    m_rowNum = row;
    // The backgrounds are painted on the viewport, so that is the widget to repaint.
    viewport()->update();
}

void DCustomTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (m_rightMouseDown)
            m_rightMouseDown(event);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void DCustomTableView::drawRowBackgrounds(QPainter& painter)
{
    for (int row = 0; row < count(); ++row) {
        const QRect area = visualItemRect(item(row));
        // The fill starts at the left edge and is 740 wide, whatever the item's own width.
        painter.fillRect(QRect(0, area.top(), 740, area.height()),
                         row == m_rowNum ? getListSelectionColor() : getColor(254, 253, 255, 1));
    }
}

void DCustomTableView::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport.
        QPainter painter(viewport());
        drawRowBackgrounds(painter);
    }
    QListWidget::paintEvent(event);
}
