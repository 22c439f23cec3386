#include "LeftView/LeftView.h"

#include "Public/Colors.h"

#include <QLinearGradient>
#include <QPainter>

LeftView::LeftView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void LeftView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A faint white veil first (the sidebar material's tint), then the gradient from top to bottom.
    painter.fillRect(rect(), getColor(255, 255, 255, 0.04));
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    gradient.setColorAt(0.0, getColor(247, 229, 240, 0.62));
    gradient.setColorAt(0.48, getColor(225, 226, 245, 0.58));
    gradient.setColorAt(1.0, getColor(197, 225, 235, 0.6));
    painter.fillRect(rect(), gradient);
}
