/*
 * Fills its whole rectangle with white on each paint event, beneath any child widgets.
 */
#include "Public/UninstallView.h"

#include <QPainter>

UninstallView::UninstallView(QWidget* parent) : QWidget(parent) {}

void UninstallView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
