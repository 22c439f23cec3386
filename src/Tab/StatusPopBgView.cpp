/*
 * Paints one flat, rounded background the size of the widget; the shape given to the constructor
 * selects the corner radius and the grey.
 */
#include "Tab/StatusPopBgView.h"

#include "Public/Colors.h"

#include <QPainter>
#include <QPainterPath>

StatusPopBgView::StatusPopBgView(QWidget* parent, Shape shape) : QWidget(parent), m_shape(shape) {}

void StatusPopBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side keeps the antialiased edge inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    switch (m_shape) {
    case Shape::PopOver:
        path.addRoundedRect(area, 15, 15);
        painter.fillPath(path, getColor(253, 253, 253, 1));
        break;
    case Shape::Section:
        path.addRoundedRect(area, 6, 6);
        painter.fillPath(path, getColor(245, 245, 245, 1));
        break;
    case Shape::LowerSection:
        // Only the two lower corners are rounded.
        path.addRoundedRect(area, 10, 10);
        // This rectangle squares the upper corners; simplified() then merges the two outlines,
        // since the default odd-even fill would leave their overlap empty.
        path.addRect(QRectF(area.left(), area.top(), area.width(), area.height() - 10));
        painter.fillPath(path.simplified(), getColor(245, 245, 245, 1));
        break;
    }
}
