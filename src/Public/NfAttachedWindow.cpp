#include "Public/NfAttachedWindow.h"

#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/NfAttachedWindowDelegate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTransform>

#include <cmath>

namespace {

Qt::WindowFlags windowFlagsFor(float windowBgAlpha)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (windowBgAlpha == 0.0f)
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

// Holds screen updates off while the window is rebuilt, and restores the previous state, so nested
// rebuilds do not switch them on early.
class UpdatesHeld
{
public:
    explicit UpdatesHeld(QWidget* widget)
        : m_widget(widget)
        , m_wereEnabled(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesHeld() { m_widget->setUpdatesEnabled(m_wereEnabled); }
    UpdatesHeld(const UpdatesHeld&) = delete;
    UpdatesHeld& operator=(const UpdatesHeld&) = delete;

private:
    QWidget* m_widget;
    bool m_wereEnabled;
};

} // namespace

NfAttachedWindow* NfAttachedWindow::create(QWidget* view, QPointF point, QWidget* window, int side, double distance,
                                           float windowBgAlpha)
{
    if (!view)
        return nullptr;
    return new NfAttachedWindow(view, point, window, side, distance, windowBgAlpha);
}

NfAttachedWindow* NfAttachedWindow::createInWindowAtDistance(QWidget* view, QPointF point, QWidget* window, double distance)
{
    return create(view, point, window, NfAttachedWindowGeometry::kAutomaticSide, distance, 0);
}

NfAttachedWindow* NfAttachedWindow::createOnSideAtDistance(QWidget* view, QPointF point, int side, double distance)
{
    return create(view, point, nullptr, side, distance, 0);
}

NfAttachedWindow* NfAttachedWindow::createAtDistance(QWidget* view, QPointF point, double distance)
{
    return create(view, point, nullptr, NfAttachedWindowGeometry::kAutomaticSide, distance, 0);
}

NfAttachedWindow* NfAttachedWindow::createInWindow(QWidget* view, QPointF point, QWidget* window)
{
    return create(view, point, window, NfAttachedWindowGeometry::kAutomaticSide, 0, 0);
}

NfAttachedWindow* NfAttachedWindow::createOnSide(QWidget* view, QPointF point, int side)
{
    return create(view, point, nullptr, side, 0, 0);
}

NfAttachedWindow* NfAttachedWindow::create(QWidget* view, QPointF point)
{
    return create(view, point, nullptr, NfAttachedWindowGeometry::kAutomaticSide, 0, 0);
}

NfAttachedWindow::NfAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance,
                                   float windowBgAlpha)
    : QWidget(window, windowFlagsFor(windowBgAlpha))
    , m_geometry(QSizeF(view->size()), side, distance)
    , m_borderColor(getColor(34, 39, 47, 1))
    , m_view(view)
    , m_window(window)
    , m_point(point)
{
    // The look flag is a flag only: exactly 0 gives the faint panel, anything else the opaque one.
    const bool faint = windowBgAlpha == 0.0f;
    m_backgroundBrush = faint ? getColor(255, 255, 255, 0.2) : getColor(255, 255, 255, 1);
    m_hasShadow = !faint;
    setWindowOpacity(faint ? 0.3 : 1.0);

    // Transparent outside the panel's outline; shown beside the parent without taking the focus
    // from it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_geometry.initBorderWidth(NfAttachedWindowGeometry::initialBorderWidth(CommUti::getSystemVersion()));
    if (side == NfAttachedWindowGeometry::kAutomaticSide)
        m_geometry.setSide(_bestSideForAutomaticPosition());

    view->setParent(this);
    view->show();
    _updateGeometry();
    _updateBackground();
}

double NfAttachedWindow::screenBaseline()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    return geometry.y() + geometry.height();
}

QPointF NfAttachedWindow::anchorOnScreen() const
{
    const QPointF global = m_window ? m_window->mapToGlobal(m_point) : m_point;
    return NfAttachedWindowGeometry::flipped(global, screenBaseline());
}

int NfAttachedWindow::_bestSideForAutomaticPosition() const
{
    const double baseline = screenBaseline();
    const QScreen* screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRectF visible = screen ? NfAttachedWindowGeometry::flipped(QRectF(screen->availableGeometry()), baseline) : QRectF();
    const QRectF parentFrame =
        m_window ? NfAttachedWindowGeometry::flipped(QRectF(m_window->window()->frameGeometry()), baseline) : visible;
    return m_geometry.bestSide(anchorOnScreen(), parentFrame, visible);
}

void NfAttachedWindow::_updateGeometry()
{
    m_geometry.setViewSize(QSizeF(m_view->size()));
    const QRectF frame = m_geometry.updateGeometry(anchorOnScreen());
    m_frameSize = frame.size();
    setGeometry(NfAttachedWindowGeometry::flipped(frame, screenBaseline()).toRect());
    m_view->setGeometry(NfAttachedWindowGeometry::flipped(m_geometry.viewFrame(), frame.height()).toRect());
}

QImage NfAttachedWindow::_backgroundColorPatternImage() const
{
    const double ratio = devicePixelRatioF();
    const QSize size(int(std::ceil(m_frameSize.width())), int(std::ceil(m_frameSize.height())));
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (image.isNull())
        return image;

    // The outline is worked out y-up; the image is y-down.
    const QPainterPath outline =
        QTransform(1, 0, 0, -1, 0, m_frameSize.height()).map(m_geometry.backgroundPath());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(outline);
    painter.fillPath(outline, m_backgroundBrush);
    if (m_geometry.borderWidth() > 0) {
        // Stroked twice as wide and clipped to the outline, so the border lies inside the edge.
        QPen pen(m_borderColor, 2.0 * m_geometry.borderWidth() * m_geometry.scale());
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(outline, pen);
    }
    return image;
}

void NfAttachedWindow::_updateBackground()
{
    {
        UpdatesHeld held(this);
        m_background = _backgroundColorPatternImage();
    }
    if (isVisible())
        update();
}

void NfAttachedWindow::_redisplay()
{
    if (m_resizing)
        return;
    m_resizing = true;
    {
        UpdatesHeld held(this);
        _updateGeometry();
        _updateBackground();
    }
    m_resizing = false;
}

void NfAttachedWindow::setPoint(QPointF point, int side)
{
    m_point = point;
    m_geometry.setSide(side);
    UpdatesHeld held(this);
    _updateGeometry();
    _updateBackground();
}

void NfAttachedWindow::closeMattachedWindow()
{
    if (m_delegate)
        m_delegate->closeMattachedWindow();
}

void NfAttachedWindow::performClose()
{
    if (m_window)
        m_window->window()->close();
    else
        QApplication::beep();
}

void NfAttachedWindow::setBackgroundColor(const QBrush& brush)
{
    if (brush == m_backgroundBrush)
        return;
    m_backgroundBrush = brush;
    _updateBackground();
}

void NfAttachedWindow::setBackgroundImage(const QImage& image)
{
    if (!image.isNull())
        setBackgroundColor(QBrush(image));
}

void NfAttachedWindow::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    _updateBackground();
}

void NfAttachedWindow::setBorderWidth(float width)
{
    if (m_geometry.setBorderWidth(width))
        _updateBackground();
}

void NfAttachedWindow::setViewMargin(float margin)
{
    if (m_geometry.setViewMargin(margin))
        _redisplay();
}

void NfAttachedWindow::setCornerRadius(float radius)
{
    m_geometry.setCornerRadius(radius);
    _redisplay();
}

void NfAttachedWindow::setArrowBaseWidth(float width)
{
    m_geometry.setArrowBaseWidth(width);
    _redisplay();
}

void NfAttachedWindow::setArrowHeight(float height)
{
    if (m_geometry.setArrowHeight(height))
        _redisplay();
}

void NfAttachedWindow::setHasArrow(float flag)
{
    if (m_geometry.setHasArrow(flag))
        _updateBackground();
}

void NfAttachedWindow::setDrawsRoundCornerBesideArrow(float flag)
{
    if (m_geometry.setDrawsRoundCornerBesideArrow(flag))
        _redisplay();
}

bool NfAttachedWindow::event(QEvent* event)
{
    // Losing the focus is only reported; the owner decides whether the panel goes.
    if (event->type() == QEvent::WindowDeactivate)
        closeMattachedWindow();
    return QWidget::event(event);
}

void NfAttachedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_background);
}

void NfAttachedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _redisplay();
}
