#include "Tab/StatusAttachedWindow.h"

#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Tab/StatusAttachedWindowDelegate.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTransform>

#include <cmath>

StatusAttachedWindow* StatusAttachedWindow::create(QWidget* view, QPointF point, QWidget* window, int side, double distance)
{
    if (!view)
        return nullptr;
    return new StatusAttachedWindow(view, point, window, side, distance);
}

StatusAttachedWindow::StatusAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_geometry(QSizeF(view->size()), side, distance)
    , m_backgroundBrush(QColor::fromRgbF(1, 1, 1, 0.9))
    , m_borderColor(getColor(0, 0, 0, 0.34))
    , m_view(view)
    , m_window(window)
    , m_point(point)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.99);
    setMouseTracking(true);

    m_geometry.initBorderWidth(CommUti::getSystemVersion() > 1015 ? 0.0f : 1.0f);
    m_geometry.setArrowHeight(10);
    m_geometry.setHasArrow(0);
    m_geometry.setCornerRadius(4);
    m_geometry.setArrowBaseWidth(15);
    if (side == NfAttachedWindowGeometry::kAutomaticSide)
        m_geometry.setSide(_bestSideForAutomaticPosition());

    view->setParent(this);
    view->show();
    _updateGeometry();
    _updateBackground();
}

double StatusAttachedWindow::screenBaseline()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    return geometry.y() + geometry.height();
}

QPointF StatusAttachedWindow::anchorOnScreen() const
{
    const QPointF global = m_window ? QPointF(m_window->mapToGlobal(m_point)) : m_point;
    return NfAttachedWindowGeometry::flipped(global, screenBaseline());
}

int StatusAttachedWindow::_bestSideForAutomaticPosition() const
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

void StatusAttachedWindow::_updateGeometry()
{
    m_geometry.setViewSize(QSizeF(m_view->size()));
    const QRectF frame = m_geometry.updateGeometry(anchorOnScreen());
    m_frameSize = frame.size();
    setGeometry(NfAttachedWindowGeometry::flipped(frame, screenBaseline()).toRect());
    m_view->setGeometry(viewRect());
}

QRect StatusAttachedWindow::viewRect() const
{
    return NfAttachedWindowGeometry::flipped(m_geometry.viewFrame(), m_frameSize.height()).toRect();
}

void StatusAttachedWindow::_updateBackground()
{
    const double ratio = devicePixelRatioF();
    const QSize size(int(std::ceil(m_frameSize.width())), int(std::ceil(m_frameSize.height())));
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (!image.isNull()) {
        // The outline is worked out y-up; the image is y-down.
        const QPainterPath outline = QTransform(1, 0, 0, -1, 0, m_frameSize.height()).map(m_geometry.backgroundPath());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setClipPath(outline);
        painter.fillPath(outline, m_backgroundBrush);
        if (m_geometry.borderWidth() > 0) {
            // Twice as wide and clipped to the outline: the border lies inside the edge.
            QPen pen(m_borderColor, 2.0 * m_geometry.borderWidth() * m_geometry.scale());
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(outline, pen);
        }
    }
    m_background = image;
    if (isVisible())
        update();
}

void StatusAttachedWindow::_redisplay()
{
    if (m_resizing)
        return;
    m_resizing = true;
    _updateGeometry();
    _updateBackground();
    m_resizing = false;
}

void StatusAttachedWindow::setPoint(QPointF point, int side)
{
    m_point = point;
    m_geometry.setSide(side);
    _updateGeometry();
    _updateBackground();
}

void StatusAttachedWindow::setBackgroundColor(const QBrush& brush)
{
    if (brush == m_backgroundBrush)
        return;
    m_backgroundBrush = brush;
    _updateBackground();
}

void StatusAttachedWindow::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    _updateBackground();
}

void StatusAttachedWindow::setBorderWidth(float width)
{
    if (m_geometry.setBorderWidth(width))
        _updateBackground();
}

void StatusAttachedWindow::setViewMargin(float margin)
{
    if (m_geometry.setViewMargin(margin))
        _redisplay();
}

void StatusAttachedWindow::setCornerRadius(float radius)
{
    m_geometry.setCornerRadius(radius);
    _redisplay();
}

void StatusAttachedWindow::setArrowBaseWidth(float width)
{
    m_geometry.setArrowBaseWidth(width);
    _redisplay();
}

void StatusAttachedWindow::setArrowHeight(float height)
{
    if (m_geometry.setArrowHeight(height))
        _redisplay();
}

void StatusAttachedWindow::setHasArrow(bool flag)
{
    if (m_geometry.setHasArrow(flag ? 1.0f : 0.0f))
        _updateBackground();
}

bool StatusAttachedWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && m_delegate)
        m_delegate->isHiddenWindow();
    return QWidget::event(event);
}

void StatusAttachedWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_delegate)
        m_delegate->mouseInWindow(true);
}

void StatusAttachedWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_delegate)
        m_delegate->mouseInWindow(false);
}

void StatusAttachedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_background);
}

void StatusAttachedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _redisplay();
}
