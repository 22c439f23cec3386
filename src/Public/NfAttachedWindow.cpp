/*
 * Builds the panel window and passes later changes on to its geometry and its delegate. The
 * shorter creation forms end in the full create(), which turns away a null view and otherwise runs
 * the constructor. The constructor derives flags, colours, opacity and shadow from the one look
 * value, then sets the border width and attaches the view. The flag setters refresh the window
 * when the geometry reports a real change.
 */
#include "Public/NfAttachedWindow.h"

#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/NfAttachedWindowDelegate.h"

#include <QApplication>

namespace {

// Called from the constructor's initializer list, before the base class exists, so it works from
// its argument alone.
Qt::WindowFlags windowFlagsFor(float windowBgAlpha)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (windowBgAlpha == 0.0f)
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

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

// The look flag is a flag only: exactly 0 gives the faint panel, anything else the opaque one.
NfAttachedWindow::NfAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance,
                                   float windowBgAlpha)
    : AttachedPanelWindow(window, windowFlagsFor(windowBgAlpha), view, point, window, side, distance,
                          windowBgAlpha == 0.0f ? getColor(255, 255, 255, 0.2) : getColor(255, 255, 255, 1),
                          getColor(34, 39, 47, 1))
    , m_hasShadow(windowBgAlpha != 0.0f)
{
    setWindowOpacity(m_hasShadow ? 1.0 : 0.3);
    // Shown beside the parent without taking the focus from it.
    setAttribute(Qt::WA_ShowWithoutActivating);

    // The border width is in place before the view is attached: 0.2 or 0, written without the
    // clamp to the margin.
    m_geometry.initBorderWidth(NfAttachedWindowGeometry::initialBorderWidth(CommUti::getSystemVersion()));
    attachView();
}

void NfAttachedWindow::closeMattachedWindow()
{
    if (m_delegate)
        m_delegate->closeMattachedWindow();
}

void NfAttachedWindow::performClose()
{
    // window() climbs to the top-level widget, so a parent that is an embedded child closes the
    // whole window around it.
    if (QWidget* window = parentWindow())
        window->window()->close();
    else
        QApplication::beep();
}

void NfAttachedWindow::setHasArrow(float flag)
{
    // Setting the state it already has answers false and skips the update.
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
    // The panel is still used here after the delegate has returned, so a delegate that closes it
    // must not delete it on the spot; deleteLater() fits.
    return QWidget::event(event);
}
