/*
 * Paints a progress ring from an angle that setDoubleValue works out once. Each paint rebuilds the
 * shapes from that angle and the widget's current height, in layers: grey ring, text, then the
 * progress part clipped out of the ring. Painting also stores the head's centre, so that point
 * follows the latest paint and not the latest value.
 */
#include "RightView/FileErase/WubCircularProgressIndicator.h"

#include "Public/Colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

WubCircularProgressIndicator::WubCircularProgressIndicator(QWidget* parent) : QWidget(parent) {}

void WubCircularProgressIndicator::setDoubleValue(double value)
{
    // With a maximum of 100, a value of 25 gives 90 + 90 = 180. The zero test on the maximum
    // avoids a division by zero. Since only the angle is kept, a later change of maximum does not
    // rescale it.
    m_angle = value == 0 || m_maxValue == 0 ? 90 : 90 + 360 * value / m_maxValue;
    update();
}

void WubCircularProgressIndicator::paintEvent(QPaintEvent*)
{
    if (rect().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor green = getColor(85, 215, 135, 1);
    const double outer = height() / 2.0;
    // A thickness above half the height would make the radius negative, so it stops at 0 and the
    // ring becomes a full disc.
    const double inner = std::max(0.0, outer - m_thickness);
    const QPointF centre = QRectF(rect()).center();

    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    ring.addEllipse(centre, inner, inner);
    // Odd-even filling turns the inner circle into a hole.
    ring.setFillRule(Qt::OddEvenFill);
    // The ring with its inner shadow: a grey fill under a darker edge, twice for depth.
    for (int layer = 0; layer < 2; ++layer) {
        painter.fillPath(ring, getColor(226, 226, 230, 1));
        painter.strokePath(ring, QPen(getColor(190, 190, 196, 0.5), 2));
    }

    if (m_showText && !m_progressText.isEmpty()) {
        QFont font(QStringLiteral("Helvetica Neue Light"));
        font.setPixelSize(std::max(1, height() / 3));
        painter.setFont(font);
        painter.setPen(green);
        painter.drawText(rect(), Qt::AlignCenter, m_progressText);
    }

    // The green part: from the top, clockwise on screen, through (angle - 90) degrees.
    const double sweep = m_angle - 90;
    const double middle = (outer + inner) / 2;
    // Angles run counter-clockwise from three o'clock, while y grows downwards on screen, hence
    // the minus before the sine. A sweep of 90 gives a head angle of 0, a point straight right of
    // the centre.
    const double headAngle = qDegreesToRadians(90 - sweep);
    // Set before the early return, so at zero progress the head centre is still updated, to the
    // top of the ring.
    m_headCenter = centre + QPointF(middle * std::cos(headAngle), -middle * std::sin(headAngle));
    if (sweep <= 0)
        return;
    QPainterPath part;
    part.arcMoveTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), 90);
    part.arcTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), 90, -sweep);
    // The inner arc runs back from the head to the top, so closing the path completes a band and
    // not a pie slice.
    part.arcTo(QRectF(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner), 90 - sweep, sweep);
    part.closeSubpath();
    if (m_roundedHead) {
        const double cap = m_thickness / 2;
        part.addEllipse(centre + QPointF(0, -middle), cap, cap);
        part.addEllipse(m_headCenter, cap, cap);
        // The caps overlap the band, and odd-even filling would leave holes where they do.
        part.setFillRule(Qt::WindingFill);
    }
    painter.setClipPath(part);
    QLinearGradient background(rect().topLeft(), rect().bottomLeft());
    background.setColorAt(0, getColor(200, 200, 204, 1));
    background.setColorAt(1, getColor(160, 160, 166, 1));
    painter.fillPath(ring, background);
    painter.fillPath(ring, green);
    if (m_roundedHead)
        painter.fillPath(part, green);
}
