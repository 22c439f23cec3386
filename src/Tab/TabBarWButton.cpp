/*
 * A text button that paints its own rounded background: white at rest, translucent green under the
 * pointer, solid green while pressed. The mouse handlers keep two flags and ask for a repaint, and
 * paintEvent picks the colour from them. Clicks come from the base class, which is handed only the
 * presses accepted here.
 */
#include "Tab/TabBarWButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TabBarWButton::TabBarWButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

// The label is made on the first call and reused. Its frame is the button's size at that moment,
// so set the geometry first and call this again after a resize.
void TabBarWButton::setTextWithName(const QString& text)
{
    if (!m_textField) {
        m_textField = new QLabel(this);
        m_textField->setTextFormat(Qt::PlainText);
        m_textField->setAlignment(Qt::AlignCenter);
        m_textField->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = m_textField->font();
        font.setPixelSize(14);
        m_textField->setFont(font);
        m_textField->setStyleSheet(QStringLiteral("color: rgb(45, 45, 45); background: transparent;"));
    }
    // Centred over the whole height (the layout's 2-point offset is y-up).
    m_textField->setGeometry(0, 0, width(), height());
    m_textField->setText(text);
    setAccessibleName(text);
    update();
}

QString TabBarWButton::textWithName() const { return m_textField ? m_textField->text() : QString(); }

// m_isDisabled holds the argument as it is: true lets presses through, false makes mousePressEvent
// ignore them. Hovering does not depend on it.
void TabBarWButton::setButtonEnabled(bool enabled)
{
    m_isDisabled = enabled;
    update();
}

void TabBarWButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::white;
    if (m_isTracking)
        fill = QColor(53, 198, 47);
    else if (m_isFocus)
        fill = QColor::fromRgbF(53 / 255.0f, 198 / 255.0f, 47 / 255.0f, 0.8f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, fill);
}

void TabBarWButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_isDisabled || !isEnabled()) {
        event->ignore();
        return;
    }
    m_isTracking = true;
    update();
    QAbstractButton::mousePressEvent(event);
}

void TabBarWButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tracking = m_isTracking;
    m_isTracking = false;
    update();
    // The base class emits clicked in here, so the flag is cleared beforehand and nothing touches
    // the button afterwards. A release without an accepted press is dropped.
    if (tracking)
        QAbstractButton::mouseReleaseEvent(event);
}

void TabBarWButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (isEnabled()) {
        m_isFocus = true;
        update();
    }
}

void TabBarWButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isFocus = false;
    update();
}
