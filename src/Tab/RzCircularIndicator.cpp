/*
 * Paints a round progress indicator and handles clicks on it. The setters and mouse handlers only
 * change members and request an update; paintEvent then derives the whole picture from those
 * members, back to front: disc, rings, arc, caption. The running flag decides between the progress
 * arc and the idle ring, and a click can flip it before the delegate hears of it.
 */
#include "Tab/RzCircularIndicator.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RzCircularIndicator::RzCircularIndicator(QWidget* parent) : QWidget(parent)
{
    resize(80, 80);
    setMouseTracking(true);
}

// A fraction, not per cent: 1 is a full circle. It is not clamped here.
void RzCircularIndicator::setPercentage(double percentage)
{
    m_percentage = percentage;
    update();
}

QFont RzCircularIndicator::captionFont(int size)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setWeight(QFont::Light);
    font.setPointSize(size);
    return font;
}

QColor RzCircularIndicator::colorFromHexadecimalValue(const QString& text)
{
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    qsizetype end = 0;
    // Stopping at eight digits keeps the number within 32 bits.
    while (end < digits.size() && end < 8 && QStringLiteral("0123456789abcdefABCDEF").contains(digits.at(end)))
        ++end;
    const quint32 value = end == 0 ? 0 : digits.left(end).toUInt(nullptr, 16);
    // "#FF8000" gives 255, 128, 0. With eight digits the first two are dropped, so "80FF8000"
    // gives the same colour. Short forms are not expanded: "FFF" is read as 0x000FFF, giving 0,
    // 15, 255.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

void RzCircularIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The disc: the hover look only while idle and enabled.
    if (m_isEntered && !m_isScaning && m_isEnd) {
        painter.setBrush(QColor(37, 47, 57));
    } else {
        QLinearGradient gradient(r.topLeft(), r.topRight());
        gradient.setColorAt(0, QColor(56, 64, 78));
        gradient.setColorAt(1, QColor(49, 56, 70));
        painter.setBrush(gradient);
    }
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 102 / 255.0f, 191 / 255.0f, 0.3f), 1));
    painter.drawEllipse(QRectF(r.x() + 1, r.y() + 1, 78, 78));
    if (m_isScaning) {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.4f), 6));
        painter.drawEllipse(QRectF(r.x() + 6, r.y() + 6, 68, 68));
        // From the top, clockwise (or not) by the share; Qt's angles run anticlockwise from 3 o'clock.
        const double radius = r.height() / 2 - 6;
        // At 80 points high the radius is 34, so this is the same 68-wide circle as the dark track
        // drawn above, and the arc lies exactly on it.
        const QRectF arc(r.width() / 2 - radius, r.height() / 2 - radius, 2 * radius, 2 * radius);
        QPen pen(m_indicatorColor, 6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // drawArc counts in sixteenths of a degree. A share of 0.25 clockwise gives a span of -90
        // degrees, passed as -1440 from a start of 1440, which is 12 o'clock.
        const double span = 360.0 * m_percentage * (m_clockwise ? -1 : 1);
        if (m_percentage != 0)
            painter.drawArc(arc, 90 * 16, int(span * 16));
    } else {
        painter.setPen(QPen(QColor::fromRgbF(54 / 255.0f, 103 / 255.0f, 157 / 255.0f, 0.8f), 3));
        painter.drawEllipse(QRectF(r.x() + 4, r.y() + 4, 72, 72));
    }
    painter.setFont(captionFont(16));
    painter.setPen(QColor(175, 191, 207));
    // (10, 30) from the bottom in a 80-point view: 31 from the top.
    painter.drawText(QRectF(10, r.height() - 30 - 19, 60, 19), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_textStr);
}

void RzCircularIndicator::mousePressEvent(QMouseEvent* event)
{
    if (!m_isEnd) {
        // An ignored press goes on to the parent widget. This is the initial state, until
        // setButtonEnabled(true).
        event->ignore();
        return;
    }
    // With m_isScan set the running state stays as it is, but the delegate is still told of the
    // click, with the unchanged state.
    if (!m_isScan)
        m_isScaning = !m_isScaning;
    if (m_delegate)
        m_delegate->buttonAction(m_isScaning);
    update();
}

void RzCircularIndicator::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_isEntered = true;
    update();
}

void RzCircularIndicator::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_isEntered = false;
    update();
}
