/*
 * Works out a button's look in one place and uses it twice: lookFor turns style and state into a
 * Look, from which refreshLook colours the title and paintEvent draws the face. Changes of images,
 * title, click flag, mouse state or enabled state all end in refreshLook, because the title is a
 * child label with its own palette and a repaint of the button alone would leave its colour stale.
 */
#include "Public/TextImageButton.h"

#include "Public/Colors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {

// The title's colour in the image faces, and while such a button is not usable.
QColor imageTitleColor() { return getColor(74, 186, 71, 1); }
QColor imageDisabledTitleColor() { return getColor(226, 226, 226, 1); }

} // namespace

TextImageButton::TextImageButton(QWidget* parent) : StateImageButton(parent), m_isDisabled(false)
{
    // Buttons here never take keyboard focus, so a key can never click past the click flag.
    setFocusPolicy(Qt::NoFocus);
}

TextImageButton::TextImageButton(const QRect& frame, QWidget* parent) : TextImageButton(parent)
{
    setGeometry(frame);
    // The delegated constructor left the flag false. It can be set directly here, as there is no
    // title to recolour yet.
    m_isDisabled = true;
}

TextImageButton::TextImageButton(const QRect& frame, Face face, const QString& title, QWidget* parent)
    : TextImageButton(frame, parent)
{
    setFace(face);
    // Needs the geometry set by the delegated constructor, since the label is laid out from the
    // button's width and height.
    setTextWithName(title);
}

void TextImageButton::setFace(Face face)
{
    const QString name = face == Face::Primary     ? QStringLiteral("btn_pri")
                         : face == Face::Secondary ? QStringLiteral("btn_sec")
                                                   : QStringLiteral("new_btn_scan");
    const QString pressed = name + QStringLiteral("_press");
    setImageFromFileNormalName(name, pressed, pressed, name + QStringLiteral("_disable"));
}

void TextImageButton::setImageFromFileNormalName(const QString& normalName, const QString& activeName,
                                                 const QString& hoverName, const QString& disableName)
{
    loadStateImages(normalName, activeName, hoverName, disableName);
    // Dropping the name of an image that did not load matters for the face: "btn_pri" without its
    // pixmap falls to Style::Image and then to the platform face, not to the drawn one.
    m_normalImageName = normalImage().isNull() ? QString() : normalName;
    // Measured in device-independent pixels: a 200 × 60 pixmap with ratio 2 occupies 100 × 30. A
    // null pixmap leaves the rectangle empty, which sizeHint() tests for.
    m_dstRect = QRect(QPoint(0, 0), normalImage().deviceIndependentSize().toSize());
    refreshLook();
}

void TextImageButton::setTextWithName(const QString& title)
{
    // The label is made once; later calls only place it again and change its text.
    if (!m_textField) {
        m_textField = new QLabel(this);
        // Clicks on the title are clicks on the button.
        m_textField->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_textField->setAlignment(Qt::AlignCenter);
        m_textField->setTextFormat(Qt::PlainText);
        // Inside a button a label would take the button's text role; its colour is set below.
        m_textField->setForegroundRole(QPalette::WindowText);
        QFont font = m_textField->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        m_textField->setFont(font);
    }
    // At height 40 the label starts at y = 10 and ends at 27; at height 33 the offset 6.5 rounds
    // to 7.
    m_textField->setGeometry(0, qRound((height() - 20) * 0.5), width(), 17);
    m_textField->setText(title);
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    m_textField->show();
    // The base keeps the title too, but paintEvent never draws text(), so it appears only once.
    setText(title);
    refreshLook();
}

void TextImageButton::setButtonEnabled(bool usable)
{
    m_isDisabled = usable;
    refreshLook();
}

TextImageButton::Style TextImageButton::styleForImageName(const QString& normalImageName)
{
    if (normalImageName == QLatin1String("btn_pri") || normalImageName == QLatin1String("new_btn_scan"))
        return Style::Primary;
    if (normalImageName == QLatin1String("btn_sec"))
        return Style::Secondary;
    // An empty name also ends here, both before any images are set and after a normal image failed
    // to load.
    return Style::Image;
}

TextImageButton::Look TextImageButton::lookFor(Style style, bool hasNormalImage, bool usable, bool pressed,
                                               bool hover)
{
    Look look;
    if (style == Style::Image) {
        look.title = imageTitleColor();
        // Decided before usable is looked at, so on the platform face the title keeps one colour
        // in every state.
        if (!hasNormalImage) {
            look.kind = Look::Kind::Platform;
            return look;
        }
        look.kind = Look::Kind::Image;
        if (!usable) {
            look.image = StateImage::Disable;
            look.title = imageDisabledTitleColor();
        } else {
            // Pressed is tested first because the pointer is normally over a pressed button, with
            // both flags set.
            look.image = pressed ? StateImage::Active : hover ? StateImage::Hover : StateImage::Normal;
        }
        return look;
    }

    look.kind = Look::Kind::Drawn;
    // Not usable outranks pressed and hover, and looks the same for the primary and secondary
    // styles.
    if (!usable) {
        look.fill = getColor(224, 224, 229, 0.78);
        look.stroke = getColor(190, 190, 198, 0.42);
        look.title = getColor(117, 118, 126, 0.65);
    } else if (style == Style::Primary) {
        look.fill = pressed ? getColor(55, 69, 220, 1) : hover ? getColor(91, 91, 255, 1) : getColor(70, 76, 240, 0.98);
        look.stroke = getColor(255, 255, 255, 0.28);
        look.title = Qt::white;
    } else {
        look.fill = pressed ? getColor(218, 217, 221, 0.94)
                    : hover ? getColor(238, 237, 240, 0.98)
                            : getColor(232, 230, 233, 0.92);
        look.stroke = getColor(170, 169, 177, 0.26);
        look.title = getColor(48, 49, 57, 0.88);
    }
    return look;
}

TextImageButton::Look TextImageButton::currentLook() const
{
    return lookFor(styleForImageName(m_normalImageName), !normalImage().isNull(), isUsable(), isTracking(),
                   isFocus());
}

void TextImageButton::stateLookChanged() { refreshLook(); }

void TextImageButton::refreshLook()
{
    if (m_textField) {
        QPalette palette = m_textField->palette();
        palette.setColor(QPalette::WindowText, currentLook().title);
        m_textField->setPalette(palette);
    }
    update();
}

QSize TextImageButton::sizeHint() const
{
    return m_dstRect.isEmpty() ? QAbstractButton::sizeHint() : m_dstRect.size();
}

void TextImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look look = currentLook();
    switch (look.kind) {
    case Look::Kind::Platform: {
        QStyleOptionButton option;
        option.initFrom(this);
        // Follows Qt's own down state, which ends when the pointer is dragged off the button,
        // whereas tracking lasts until the release.
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        break;
    }
    case Look::Kind::Image: {
        const QPixmap& image = pixmapFor(look.image);
        // Every state image is scaled into the normal image's rectangle, so the face keeps its
        // size between states. A state whose image did not load draws no face.
        if (!image.isNull())
            painter.drawPixmap(QRectF(m_dstRect), image, QRectF(image.rect()));
        break;
    }
    case Look::Kind::Drawn: {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A stroke 1 wide is centred on its path, so the half-pixel inset keeps it inside the
        // widget: at width 100 the path runs from 0.5 to 99.5 and the edge covers 0 to 100.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, look.fill);
        painter.strokePath(path, QPen(look.stroke, 1));
        break;
    }
    }
}

void TextImageButton::mousePressEvent(QMouseEvent* event)
{
    // Returning without the base handlers leaves both tracking and Qt's down state unset, so the
    // matching release has no press to complete.
    if (event->button() == Qt::LeftButton && !m_isDisabled) {
        // Not usable: the press is taken and nothing follows, no pressed look and no action.
        event->accept();
        return;
    }
    StateImageButton::mousePressEvent(event);
}

void TextImageButton::changeEvent(QEvent* event)
{
    // isUsable() depends on the enabled state, but setEnabled() does not go through
    // stateLookChanged, so the title's colour has to be renewed from here.
    if (event->type() == QEvent::EnabledChange)
        refreshLook();
    QAbstractButton::changeEvent(event);
}
