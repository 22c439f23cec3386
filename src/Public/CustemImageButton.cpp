/*
 * Draws a rounded button with a centred title and calls a named method on a delegate when it is
 * clicked. The setters and mouse handlers change a few flags and ask for a repaint; paintEvent
 * turns those flags and the colour type into fill, outline and title through the static helpers.
 * The widget starts disabled, so setButtonEnabled(true) is needed before it looks and reacts as
 * usable, and setTextWithName before a title appears. The left button's release runs the action
 * through Qt's meta-object system.
 */
#include "Public/CustemImageButton.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor device(int red, int green, int blue, double alpha = 1.0)
{
    QColor color(red, green, blue);
    color.setAlphaF(float(alpha));
    return color;
}

// The title font's size in screen points, whether it was given in points or in pixels.
double fontSize(const QFont& font)
{
    // Qt reports -1 points for a font sized in pixels, so the pixel size is used then.
    return font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
}

// Calls the method named `action` without arguments on target, when target has such a method.
void invokeAction(QObject* target, const QByteArray& action)
{
    if (!target || action.isEmpty())
        return;
    // action is a bare method name without parentheses. The method must be known to Qt's
    // meta-object system, as a slot, a signal or a Q_INVOKABLE one; an unknown name is ignored and
    // any return value is dropped.
    const QByteArray signature = QMetaObject::normalizedSignature(action + "()");
    const int index = target->metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return;
    target->metaObject()->method(index).invoke(target);
}

} // namespace

CustemImageButton::CustemImageButton(QWidget* parent) : QWidget(parent)
{
    setEnabled(false);
}

void CustemImageButton::setTextWithName(const QString& title, const QFont& font, uint colorType,
                                        const QString& identifier)
{
    m_colorType = colorType;
    m_titleFont = font;
    m_titleStr = title;
    m_isBeginDraw = true;
    // The child label is created on the first call only; later calls just give it the new
    // identifier as its object name.
    if (!m_imageView) {
        m_imageView = new QLabel(this);
        // Without this the label, which covers the button, would receive the mouse events itself.
        m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_imageView->setGeometry(rect());
        m_imageView->show();
    }
    m_imageView->setObjectName(identifier);
    update();
}

void CustemImageButton::setButtonEnabled(bool enabled)
{
    setEnabled(enabled);
    // Despite its name, m_isDisabled is true while the button is usable: paintEvent and
    // mousePressEvent both need it set. It changes together with Qt's enabled state here, whereas
    // setIsEnabled changes only the latter.
    m_isDisabled = enabled;
    m_isFocus = enabled;
    update();
}

void CustemImageButton::setIsFocus(bool focus)
{
    m_isFocus = focus;
    update();
}

void CustemImageButton::setIsEnabled(bool enabled)
{
    setEnabled(enabled);
    update();
}

double CustemImageButton::getStringWidthWith(const QString& text, const QFont& font, double width, double height)
{
    // Only a null text is answered directly; an empty one that is not null still goes through the
    // metrics.
    if (text.isNull())
        return 0;
    const QFontMetricsF metrics(font);
    // With word wrap the result is the width of the widest line inside the given box, not that of
    // the whole text on one line.
    return metrics.boundingRect(QRectF(0, 0, width, height), Qt::TextWordWrap, text).width();
}

std::optional<QColor> CustemImageButton::fillColor(uint colorType, bool usable, bool pressed, bool hover)
{
    // These values index the colour arrays below, so each array must list pressed, hover, normal
    // and not usable in this order.
    enum { Pressed, Hover, Normal, NotUsable };
    // Not usable wins over pressed, and pressed over hover, so a button held down under the
    // pointer shows its pressed colour.
    const int state = !usable ? NotUsable : pressed ? Pressed : hover ? Hover : Normal;
    switch (colorType) {
    case 0: {
        const QColor colors[] = {device(165, 221, 230), device(114, 185, 197), device(127, 207, 220),
                                 device(196, 200, 221)};
        return colors[state];
    }
    case 1: {
        const QColor colors[] = {device(99, 109, 139), device(54, 65, 98), device(61, 73, 110), device(196, 200, 221)};
        return colors[state];
    }
    case 2:
    case 3:
        return state == NotUsable ? device(213, 212, 213, 0.8) : device(255, 255, 255);
    case 4: {
        const QColor colors[] = {device(253, 253, 146), device(227, 227, 113), device(253, 253, 126),
                                 device(119, 127, 115)};
        return colors[state];
    }
    case 5:
        return device(240, 149, 28);
    default:
        // An unknown type has no fill, and paintEvent then paints no face at all.
        return std::nullopt;
    }
}

QColor CustemImageButton::titleColor(uint colorType)
{
    if (colorType == 2)
        return device(114, 185, 197);
    if (colorType == 3 || colorType == 4)
        return device(45, 45, 45, 0.8);
    return Qt::white;
}

std::optional<QColor> CustemImageButton::outlineColor(uint colorType)
{
    if (colorType == 2)
        return device(114, 185, 197);
    if (colorType == 3)
        return QColor(Qt::gray);
    return std::nullopt;
}

QRectF CustemImageButton::titleRect(const QSizeF& bounds, double textWidth, double fontSize)
{
    // For bounds of 100 by 30, a text width of 40 and a font size of 14, the height is 20 and the
    // rectangle starts at (30, 5) and is 45 wide. The extra 5 leaves slack so that the title does
    // not wrap at its own measured width.
    const double height = fontSize > 15 ? 22 : 20;
    return QRectF((bounds.width() - textWidth) * 0.5, (bounds.height() - height) * 0.5, textWidth + 5, height);
}

void CustemImageButton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The half-pixel inset below puts the 1-wide outline on pixel centres, so its straight edges
    // stay sharp under antialiasing.
    painter.setRenderHint(QPainter::Antialiasing);
    // The face covers the area being repainted.
    const QRectF face = QRectF(event->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Both flags are needed, so a button enabled through setIsEnabled alone may still be drawn in
    // its not-usable colour.
    const bool usable = isEnabled() && m_isDisabled;
    if (const auto fill = fillColor(m_colorType, usable, m_isTracking, m_isFocus)) {
        QPainterPath path;
        path.addRoundedRect(face, 5, 5);
        painter.fillPath(path, *fill);
    }
    if (const auto outline = outlineColor(m_colorType)) {
        QPainterPath path;
        path.addRoundedRect(face, 3, 3);
        painter.strokePath(path, QPen(*outline, 1));
    }
    if (m_isBeginDraw) {
        // The width is measured with the same font and word wrap as the drawing below, which
        // centres the left-aligned text.
        const double textWidth = getStringWidthWith(m_titleStr, m_titleFont, width(), height());
        painter.setFont(m_titleFont);
        painter.setPen(titleColor(m_colorType));
        painter.drawText(titleRect(size(), textWidth, fontSize(m_titleFont)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         m_titleStr);
    }
}

void CustemImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // QWidget's handler ignores the event, so other buttons pass on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!m_isDisabled)
        return;
    m_isTracking = isEnabled();
    update();
}

void CustemImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The pressed look is cleared before the action runs. The call comes last because the
    // delegate's method may do anything, even delete this button, and no member is used after it.
    m_isTracking = false;
    update();
    if (isEnabled())
        invokeAction(m_delegate, m_buttonAction);
}

void CustemImageButton::enterEvent(QEnterEvent* event)
{
    // Hover is noted only while enabled, but leaveEvent clears it in any case, so a button
    // disabled under the pointer does not keep it.
    if (isEnabled()) {
        m_isFocus = true;
        update();
    }
    QWidget::enterEvent(event);
}

void CustemImageButton::leaveEvent(QEvent* event)
{
    m_isFocus = false;
    update();
    QWidget::leaveEvent(event);
}

void setTitleTextColor(QAbstractButton* button, const QColor& color)
{
    if (!button)
        return;
    // A copy of the button's palette is changed and set back, which keeps its other colours.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
}

QColor titleTextColor(const QAbstractButton*)
{
    return Qt::white;
}
