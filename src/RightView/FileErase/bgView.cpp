/*
 * Fills the widget's whole area with a white rounded rectangle, antialiased so that the curved
 * corners look smooth.
 */
#include "RightView/FileErase/bgView.h"

#include "RightView/FileErase/RoundedRectangle.h"

#include <QPainter>

bgView::bgView(QWidget* parent) : QWidget(parent) {}

void bgView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(RoundedRectangle::bezierPathWithRoundedRect(QRectF(rect()), 10), Qt::white);
}
