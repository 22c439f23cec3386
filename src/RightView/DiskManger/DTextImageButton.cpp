/*
 * Paints a push button from one of four state images, clipped to rounded corners, with a child
 * label for the title. One flag decides whether the button works: it drives the widget's enabled
 * state, the image painted, the title colour and whether a press is handled. The normal image's
 * name also steers the title's place and colour, so the images have to be set before the first
 * title.
 */
#include "RightView/DiskManger/DTextImageButton.h"

#include "Public/Colors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

DTextImageButton::DTextImageButton(const QRect& frame, QWidget* parent, bool usable)
    : StateImageButton(parent), m_isDisabled(usable)
{
    setGeometry(frame);
    setEnabled(usable);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void DTextImageButton::setImageFromFileNormalName(const QString& normalName, const QString& activeName,
                                                  const QString& hoverName, const QString& disableName)
{
    m_normalName = normalName;
    loadStateImages(normalName, activeName, hoverName, disableName);
    update();
}

void DTextImageButton::setTextWithName(const QString& title, float fontSize)
{
    if (!m_textField) {
        m_fontSize = fontSize;
        m_textField = new QLabel(this);
        m_textField->setTextFormat(Qt::PlainText);
        m_textField->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_textField->setAlignment(Qt::AlignCenter);
        QFont font = m_textField->font();
        font.setPointSizeF(fontSize);
        m_textField->setFont(font);
        // With a frame 26 high and font size 12 the label is 17 high and starts at (26 - 17) / 2 -
        // 1 + 1 = 4, the integer division dropping the half; the "btn_add_pri" set would start it
        // at 1.
        const int height = fontSize >= 16 ? 18 : 17;
        const int offset = m_normalName == QLatin1String("btn_add_pri") ? 4 : 1;
        m_textField->setGeometry(0, (this->height() - height) / 2 - offset + 1, width(), height);
    }
    m_textField->setText(title);
    setAccessibleName(title);
    m_textField->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(titleColor().name(QColor::HexArgb)));
}

void DTextImageButton::setButtonEnabled(bool usable)
{
    m_isDisabled = usable;
    setEnabled(usable);
    if (m_textField)
        m_textField->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(titleColor().name(QColor::HexArgb)));
    repaint();
}

QString DTextImageButton::title() const { return m_textField ? m_textField->text() : QString(); }

// A button whose widget is disabled, for instance through its parent, takes the unusable colour
// even while its own flag is true.
QColor DTextImageButton::titleColor() const { return titleColorFor(m_normalName, m_isDisabled && isEnabled()); }

QColor DTextImageButton::titleColorFor(const QString& name, bool usable)
{
    if (name == QLatin1String("btn_s_normal"))
        return getColor(0, 0, 0, 0.2);
    if (name == QLatin1String("btn_pril_normal") || name == QLatin1String("btn_main"))
        return getColor(255, 255, 255, 1);
    if (name == QLatin1String("btn_secl_normal"))
        return usable ? getColor(109, 120, 138, 1) : getColor(109, 120, 138, 0.3);
    if (name == QLatin1String("btn_format"))
        return usable ? getColor(74, 186, 71, 1) : getColor(226, 226, 226, 1);
    return usable ? getColor(255, 255, 255, 0.7) : getColor(255, 255, 255, 0.3);
}

void DTextImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    // Without a normal image no state image is looked at: the palette's button colour fills the
    // rounded shape instead.
    if (normalImage().isNull()) {
        painter.fillRect(rect(), palette().button());
        return;
    }
    const QPixmap* image = nullptr;
    if (isEnabled() && m_isDisabled)
        image = &pixmapFor(isTracking() ? StateImage::Active : isFocus() ? StateImage::Hover : StateImage::Normal);
    else
        image = &pixmapFor(StateImage::Disable);
    if (!image->isNull())
        painter.drawPixmap(rect(), *image);
}

void DTextImageButton::mousePressEvent(QMouseEvent* event)
{
    // An accepted press ends here: it neither starts a click in the base class nor travels on to
    // the parent widget.
    if (!m_isDisabled) {
        event->accept();
        return;
    }
    StateImageButton::mousePressEvent(event);
}
