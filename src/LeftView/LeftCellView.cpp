/*
 * Paints a cell's rounded background and turns a left press into one mouseDown call on the
 * delegate, passing the stored item even when that is null.
 */
#include "LeftView/LeftCellView.h"

#include "LeftView/MouseEvent.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

LeftCellView::LeftCellView(QWidget* parent) : QWidget(parent) {}

void LeftCellView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void LeftCellView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void LeftCellView::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler ignores the event, so a press of another button travels on to the
    // parent widget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (m_delegate)
        m_delegate->mouseDown(m_dictItem);
}

void LeftCellView::paintEvent(QPaintEvent*)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, m_backgroundColor);
}
