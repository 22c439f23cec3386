/*
 * Paints one table row in a colour that depends on its selection and reports left presses. A press
 * does not select the row by itself: the owner calls setIsSelect(), which repaints it.
 */
#include "RightView/DiskManger/RepairDiskTableCellView.h"

#include "Public/Colors.h"

#include <QMouseEvent>
#include <QPainter>

RepairDiskTableCellView::RepairDiskTableCellView(QWidget* parent) : QWidget(parent) {}

void RepairDiskTableCellView::setIsSelect(bool select)
{
    m_isSelect = select;
    update();
}

void RepairDiskTableCellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 740, 88), m_isSelect ? getColor(243, 243, 243, 0.9) : getColor(254, 253, 255, 1));
}

void RepairDiskTableCellView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed)
        pressed();
    // The base class ignores the press, so it travels on to the parent widget.
    QWidget::mousePressEvent(event);
}
