#include "RightView/FileErase/bgView.h"

#include <QPainter>
#include <QPainterPath>

bgView::bgView(QWidget* parent) : QWidget(parent) {}

void bgView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, Qt::white);
}
