/*
 * Keeps the fill as a width and paints it over the track. The percentage setters convert through
 * fillWidth() and ask for a repaint, and paintEvent() lets fillRect() decide whether there is a
 * fill to draw.
 */
#include "Public/CProgressView.h"

#include "Public/Colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CProgressView::CProgressView(QWidget* parent) : QWidget(parent) {}

void CProgressView::changeProgressValue(float percent)
{
    const float width = float(this->width());
    // No percentage can be turned into a width here, so the call has to be repeated once the bar
    // has a size.
    if (width <= 0) {
        m_fValue = 0;
        return;
    }
    m_fValue = fillWidth(percent, width, true);
    update();
}

void CProgressView::resetProgress()
{
    m_fValue = 0;
    update();
}

void CProgressView::animateProgressTo(float percent, double duration)
{
    if (duration <= 0) {
        changeProgressValue(percent);
        return;
    }
    m_fValue = fillWidth(percent, float(width()), false);
    update();
}

void CProgressView::setFValue(float value)
{
    m_fValue = value;
    update();
}

float CProgressView::fillWidth(float percent, float width, bool clamp)
{
    // On a bar 200 wide, 150 percent is cut to 200, but -10 percent stays -20, which fillRect()
    // then rejects.
    if (!clamp)
        return std::min(width, percent / 100.0f * width);
    const float clamped = std::clamp(percent, 0.0f, 100.0f);
    return std::max(0.0f, std::min(width, clamped / 100.0f * width));
}

std::optional<QRectF> CProgressView::fillRect(float value, const QSizeF& bounds)
{
    // A stored 200 on a bar since narrowed to 150 gives no fill, while 0.4 is drawn 1 wide.
    if (value <= 0 || double(value) > bounds.width())
        return std::nullopt;
    return QRectF(0, 0, std::max(1.0, double(value)), bounds.height());
}

void CProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());

    QPainterPath track;
    track.addRoundedRect(bounds, 2, 2);
    painter.fillPath(track, QColor(230, 236, 241));

    if (const auto fill = fillRect(m_fValue, bounds.size())) {
        // The gradient always spans the fill, however short.
        QLinearGradient gradient(fill->topLeft(), fill->topRight());
        gradient.setColorAt(0, getColor(119, 199, 66, 1));
        gradient.setColorAt(1, getColor(58, 181, 73, 1));
        QPainterPath path;
        path.addRoundedRect(*fill, 2, 2);
        painter.fillPath(path, gradient);
    }
}
