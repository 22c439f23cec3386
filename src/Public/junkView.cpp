#include "Public/junkView.h"

#include <QPaintEvent>
#include <QPainter>

junkView::junkView(QWidget* parent) : QWidget(parent) {}

void junkView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The whole rectangle, not only event->rect(): the view stands in front of screens that must not
    // show through wherever a partial redraw left them.
    painter.fillRect(rect(), Qt::white);
}
