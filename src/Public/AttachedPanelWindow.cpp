/*
 * Places a frameless panel beside an anchor point and paints its background from a cached image.
 * Positions are worked out in y-up coordinates and flipped to Qt's y-down ones before they are
 * used. The constructor stores the look only; attachView() has to follow, to settle the side, take
 * the view in and place the window. After that a setter either redraws the image alone or, when
 * the layout may change, goes through _redisplay(), which resizeEvent() calls too.
 */
#include "Public/AttachedPanelWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTransform>

#include <cmath>

namespace {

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
    // Switching updates back on makes Qt schedule a repaint of the whole widget. That repaint
    // shows the work of callers such as setPoint(), since update() does nothing while updates are
    // held.
    ~UpdatesHeld() { m_widget->setUpdatesEnabled(m_wereEnabled); }
    UpdatesHeld(const UpdatesHeld&) = delete;
    UpdatesHeld& operator=(const UpdatesHeld&) = delete;

private:
    QWidget* m_widget;
    bool m_wereEnabled;
};

} // namespace

AttachedPanelWindow::AttachedPanelWindow(QWidget* parent, Qt::WindowFlags flags, QWidget* view, QPointF point,
                                         QWidget* window, int side, double distance, const QBrush& background,
                                         const QColor& border)
    : QWidget(parent, flags)
    , m_geometry(QSizeF(view->size()), side, distance)
    , m_backgroundBrush(background)
    , m_borderColor(border)
    , m_view(view)
    , m_window(window)
    , m_point(point)
{
    // Transparent outside the panel's outline.
    setAttribute(Qt::WA_TranslucentBackground);
}

void AttachedPanelWindow::attachView()
{
    // The chosen side replaces the automatic code, so later updates keep it. It has to be settled
    // before _updateGeometry(), which places the window by it.
    if (m_geometry.side() == NfAttachedWindowGeometry::kAutomaticSide)
        m_geometry.setSide(_bestSideForAutomaticPosition());
    m_view->setParent(this);
    // QWidget::setParent() hides the widget, so the view has to be shown again.
    m_view->show();
    _updateGeometry();
    _updateBackground();
}

double AttachedPanelWindow::screenBaseline()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    // One past the last row: a primary screen at y 0 and 1080 high gives 1080, where
    // QRect::bottom() would give 1079.
    return geometry.y() + geometry.height();
}

QPointF AttachedPanelWindow::anchorOnScreen() const
{
    // m_window is a QPointer: once the parent window is destroyed it reads as null, and the point
    // is then taken as a screen position.
    const QPointF global = m_window ? m_window->mapToGlobal(m_point) : m_point;
    return NfAttachedWindowGeometry::flipped(global, screenBaseline());
}

int AttachedPanelWindow::_bestSideForAutomaticPosition() const
{
    const double baseline = screenBaseline();
    const QScreen* screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the visible area is empty; without a parent window the visible area
    // stands in for the parent's frame.
    const QRectF visible = screen ? NfAttachedWindowGeometry::flipped(QRectF(screen->availableGeometry()), baseline) : QRectF();
    const QRectF parentFrame =
        m_window ? NfAttachedWindowGeometry::flipped(QRectF(m_window->window()->frameGeometry()), baseline) : visible;
    return m_geometry.bestSide(anchorOnScreen(), parentFrame, visible);
}

void AttachedPanelWindow::_updateGeometry()
{
    // The order matters: the view's present size gives the frame, and viewRect() needs the new
    // frame height, so the view is placed last.
    m_geometry.setViewSize(QSizeF(m_view->size()));
    const QRectF frame = m_geometry.updateGeometry(anchorOnScreen());
    m_frameSize = frame.size();
    QRectF onScreen = NfAttachedWindowGeometry::flipped(frame, screenBaseline());
    // The kept area is in Qt's coordinates, so it is applied after the flip.
    if (!m_keptInside.isEmpty())
        onScreen = NfAttachedWindowGeometry::keptInside(onScreen, QRectF(m_keptInside));
    setGeometry(onScreen.toRect());
    m_view->setGeometry(viewRect());
}

QRect AttachedPanelWindow::viewRect() const
{
    // Inside the window the flip is about the frame's own height, not the screen's baseline.
    return NfAttachedWindowGeometry::flipped(m_geometry.viewFrame(), m_frameSize.height()).toRect();
}

QImage AttachedPanelWindow::_backgroundColorPatternImage() const
{
    const double ratio = devicePixelRatioF();
    // Rounded up so that a fractional frame is covered whole: 200.5 × 100 becomes 201 × 100, or
    // 402 × 200 pixels at a ratio of 2.
    const QSize size(int(std::ceil(m_frameSize.width())), int(std::ceil(m_frameSize.height())));
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // A frame without width or height gives a null image, on which no painter can begin.
    if (image.isNull())
        return image;

    // The outline is worked out y-up; the image is y-down.
    const QPainterPath outline =
        QTransform(1, 0, 0, -1, 0, m_frameSize.height()).map(m_geometry.backgroundPath());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(outline);
    painter.fillPath(outline, m_backgroundBrush);
    // A border of 2 at scale 1 gets a pen 4 wide, of which the clip keeps the inner 2.
    if (m_geometry.borderWidth() > 0) {
        // Stroked twice as wide and clipped to the outline, so the border lies inside the edge.
        QPen pen(m_borderColor, 2.0 * m_geometry.borderWidth() * m_geometry.scale());
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(outline, pen);
    }
    return image;
}

void AttachedPanelWindow::_updateBackground()
{
    {
        UpdatesHeld held(this);
        m_background = _backgroundColorPatternImage();
    }
    // Called after the hold has ended, as Qt would ignore it inside.
    if (isVisible())
        update();
}

void AttachedPanelWindow::_redisplay()
{
    // _updateGeometry() may resize the window, and the resize event leads back here; the flag
    // stops that second round.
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

void AttachedPanelWindow::setPoint(QPointF point, int side)
{
    m_point = point;
    m_geometry.setSide(side);
    UpdatesHeld held(this);
    _updateGeometry();
    _updateBackground();
}

void AttachedPanelWindow::setKeptInside(const QRect& area)
{
    // Only the position is meant to change, so the cached image is kept; a change of size would
    // redraw it through resizeEvent().
    m_keptInside = area;
    UpdatesHeld held(this);
    _updateGeometry();
}

void AttachedPanelWindow::setBackgroundColor(const QBrush& brush)
{
    if (brush == m_backgroundBrush)
        return;
    m_backgroundBrush = brush;
    _updateBackground();
}

void AttachedPanelWindow::setBackgroundImage(const QImage& image)
{
    if (!image.isNull())
        setBackgroundColor(QBrush(image));
}

void AttachedPanelWindow::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    _updateBackground();
}

void AttachedPanelWindow::setBorderWidth(float width)
{
    // The border lies inside the outline, so the image is redrawn without placing the window
    // again.
    if (m_geometry.setBorderWidth(width))
        _updateBackground();
}

void AttachedPanelWindow::setViewMargin(float margin)
{
    if (m_geometry.setViewMargin(margin))
        _redisplay();
}

void AttachedPanelWindow::setCornerRadius(float radius)
{
    m_geometry.setCornerRadius(radius);
    _redisplay();
}

void AttachedPanelWindow::setArrowBaseWidth(float width)
{
    m_geometry.setArrowBaseWidth(width);
    _redisplay();
}

void AttachedPanelWindow::setArrowHeight(float height)
{
    if (m_geometry.setArrowHeight(height))
        _redisplay();
}

void AttachedPanelWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the cached image is drawn, so a change of look shows only after _updateBackground() has
    // rebuilt it.
    painter.drawImage(QPointF(0, 0), m_background);
}

void AttachedPanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame follows from the view's size, so a resize from outside is answered by setting the
    // computed frame again.
    _redisplay();
}
