/*
 * Keeps a real-valued setting on top of an integer slider of kSteps positions and paints it as a
 * bar. User moves are scaled to the real value and announced through changedByUser, while
 * setDoubleValue goes the other way silently. Painting uses the stored real value, not the slider
 * position.
 */
#include "Tab/CustomSlider.h"

#include <QPainter>
#include <QPainterPath>

CustomSlider::CustomSlider(const QString& identifier, double maximum, QWidget* parent)
    : QSlider(Qt::Vertical, parent)
    , m_identifier(identifier)
    , m_maximum(maximum)
{
    setRange(0, kSteps);
    setMouseTracking(true);
    connect(this, &QSlider::actionTriggered, this, [this] {
        // The position the action moves to is the slider's value once the action is done.
        QMetaObject::invokeMethod(this, [this] {
            // Position 500 of 1000 gives 50 with a maximum of 100, and 0.5 with a maximum of 1.
            m_value = double(value()) / kSteps * m_maximum;
            update();
            emit changedByUser(m_value);
        }, Qt::QueuedConnection);
    });
    connect(this, &QSlider::sliderMoved, this, [this](int position) {
        m_value = double(position) / kSteps * m_maximum;
        emit changedByUser(m_value);
    });
}

double CustomSlider::doubleValue() const { return m_value; }

void CustomSlider::setDoubleValue(double value)
{
    // The value is stored as given; only the slider position is limited to the range and rounded.
    // For 50 of 100 that is int(500.5) = 500.
    m_value = value;
    // While the handle is held down, setValue would emit sliderMoved, which would come back as
    // changedByUser.
    const QSignalBlocker blocker(this);
    setValue(int(qBound(0.0, value / m_maximum, 1.0) * kSteps + 0.5));
    update();
}

double CustomSlider::fillLength() const
{
    // Both scales reach 85 at full: volume 50 gives 42.5, and so does brightness 0.5.
    return m_identifier == QLatin1String("sound") ? m_value * 0.85 : m_value * 85;
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(8, 0, 4, h), 2, 2);
    painter.fillPath(bar, QColor(51, 58, 72));
    // Limits the fill to the widget, since the stored value may lie outside the range.
    const double fill = qBound(0.0, fillLength(), h);
    QPainterPath progress;
    // Widget y grows downwards, so the fill starts at h - fill to stand on the bottom edge.
    progress.addRoundedRect(QRectF(8, h - fill, 4, fill), 2, 2);
    painter.fillPath(progress, QColor(58, 181, 73));
    if (m_isHighlighted) {
        // The knob stays where the unset left bar puts it: 85 less its own half height, from the top
        // of the y-up bar.
        QPainterPath knob;
        knob.addRoundedRect(QRectF(0, h - (85 - 1) - 2, 2, 2), 1, 1);
        painter.fillPath(knob, QColor(51, 153, 255));
    }
}

void CustomSlider::enterEvent(QEnterEvent* event)
{
    QSlider::enterEvent(event);
    m_isHighlighted = true;
}

void CustomSlider::leaveEvent(QEvent* event)
{
    QSlider::leaveEvent(event);
    m_isHighlighted = false;
}
