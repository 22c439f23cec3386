/*
 * Runs the tray icon and the status panel that opens from it. A click reaches mouseDown, which
 * closes an open panel or builds a new StatusView and window, places them and shows them. Pointer
 * and focus changes lead to isHiddenWindow, which closes the panel once the pointer is over
 * neither the item nor the window. m_hidden is the state these paths share. The system texts may
 * be set from other threads and reach the panel through a queued call, and the panel's buttons are
 * forwarded to the delegate.
 */
#include "Tab/StatusBarView.h"

#include "Public/TemplateImage.h"
#include "Tab/Monitor/GetSystemInfo.h"
#include "Tab/StatusAttachedWindow.h"
#include "Tab/StatusBarViewDelegate.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// A click this soon after the closing check closed the panel is the click that took the focus.
constexpr qint64 kFocusClickMs = 300;

} // namespace

StatusBarView::Services StatusBarView::Services::from(const AppServices& app)
{
    Services services;
    services.panel = StatusView::Services::from(app, std::make_shared<GetSystemInfo>(GetSystemInfo::Services::from(app)));
    return services;
}

StatusBarView::StatusBarView(Services services)
    : m_services(std::move(services))
    , m_iconImage(imageNamed(QStringLiteral("menuBar")))
{
    // Only services left empty get a default. The timer has this object as its context, so a
    // pending call is dropped when the object is destroyed.
    if (!m_services.after)
        m_services.after = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
    if (!m_services.nowMs) {
        // The clock is shared with the lambda, which keeps it alive after the constructor ends.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_services.nowMs = [clock] { return clock->elapsed(); };
    }
    if (!m_services.itemFrame)
        m_services.itemFrame = [this] { return m_trayIcon ? m_trayIcon->geometry() : QRect(); };
    if (!m_services.pointerOverItem)
        m_services.pointerOverItem = [this] {
            // Asks through the service, not the icon, so a supplied itemFrame decides this test
            // too. An invalid frame counts as not over the item.
            const QRect frame = m_services.itemFrame();
            return frame.isValid() && frame.contains(QCursor::pos());
        };
    if (!m_services.pointerPosition)
        m_services.pointerPosition = [] { return QCursor::pos(); };

    if (!m_services.showTrayIcon || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setToolTip(QStringLiteral("Velmora"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            mouseDown();
    });
    changeTabarIconImage();
    m_trayIcon->show();
}

StatusBarView::~StatusBarView()
{
    if (m_attachedWindow) {
        // The delegate is cleared first, so that events sent while the window is destroyed do not
        // call back into this half-destroyed object.
        m_attachedWindow->setMattachedWDelegate(nullptr);
        delete m_attachedWindow;
    }
}

void StatusBarView::changeTabarIconImage()
{
    if (!m_trayIcon)
        return;
    // The ink is taken from the palette at the time of the call, so a later palette change shows
    // only after another call.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    m_trayIcon->setIcon(QIcon(tintedTemplateImage(m_iconImage, ink)));
}

void StatusBarView::setSystemName(const QString& name)
{
    {
        std::lock_guard lock(m_textLock);
        m_systemName = name;
    }
    // Queued so that the widgets are touched on this object's own thread, whichever thread called.
    // The lock is already released here.
    QMetaObject::invokeMethod(this, [this] { fillPanelTexts(); }, Qt::QueuedConnection);
}

QString StatusBarView::systemName() const
{
    std::lock_guard lock(m_textLock);
    return m_systemName;
}

void StatusBarView::setSystemFreeSize(const QString& freeSize)
{
    {
        std::lock_guard lock(m_textLock);
        m_systemFreeSize = freeSize;
    }
    QMetaObject::invokeMethod(this, [this] { fillPanelTexts(); }, Qt::QueuedConnection);
}

QString StatusBarView::systemFreeSize() const
{
    std::lock_guard lock(m_textLock);
    return m_systemFreeSize;
}

void StatusBarView::fillPanelTexts()
{
    // Nothing is lost while the panel is closed: the texts stay in the members, and mouseDown
    // fills them in when it opens the next panel.
    if (m_hidden || !m_statusView)
        return;
    m_statusView->setSystemName(systemName());
    m_statusView->setSystemFreeSize(systemFreeSize());
}

bool StatusBarView::isInSelf() const { return m_isInSelf || m_services.pointerOverItem(); }

void StatusBarView::mouseDown()
{
    if (!m_hidden) {
        closePanel();
        return;
    }
    // When the tray does not tell the item's frame, a click on the icon can first take the focus
    // and close the panel, then arrive here and would reopen it. With a closing at 5000 ms, a
    // click at 5120 is dropped and one at 5400 opens the panel. A negative time means no check has
    // closed it yet.
    if (m_checkClosedAt >= 0 && m_services.nowMs() - m_checkClosedAt < kFocusClickMs)
        return;

    if (m_delegate)
        m_delegate->getSystemInfo();
    // Must be set before fillPanelTexts below, which does nothing while the panel counts as
    // hidden.
    m_hidden = false;

    // The previous pair goes; the window holds its panel.
    if (m_attachedWindow) {
        m_attachedWindow->setMattachedWDelegate(nullptr);
        m_attachedWindow->deleteLater();
    }
    auto* view = new StatusView(m_services.panel);
    view->setDelegate(this);
    m_statusView = view;

    // The middle of the icon's lower edge; where the tray does not tell, the pointer.
    const QRect frame = m_services.itemFrame();
    const QPointF point = frame.isValid() ? QPointF(frame.x() + frame.width() * 0.5, frame.y() + frame.height())
                                          : QPointF(m_services.pointerPosition());
    // Created on side 1 first, because panelSide needs the window's size; it is moved afterwards
    // if the other side fits better.
    m_attachedWindow = StatusAttachedWindow::create(view, point, 1, 5.0);
    // Inside the screen that holds the item, clear of the desktop's bars.
    const QScreen* screen = QGuiApplication::screenAt(point.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int side = panelSide(point, m_attachedWindow->size(), area);
        if (side != m_attachedWindow->side())
            m_attachedWindow->setPoint(point, side);
        m_attachedWindow->setKeptInside(area);
    }
    m_attachedWindow->setMattachedWDelegate(this);
    fillPanelTexts();

    m_attachedWindow->show();
    m_attachedWindow->raise();
    m_attachedWindow->activateWindow();
}

// Answers 3 only when the window fits above the point but not below it; otherwise 1, also when it
// fits on neither side. In an area from 0 to 1079, a 400-high window at y = 1060 would end at 1465
// below but start at 655 above, so the answer is 3. The + 1 is there because QRect::bottom() is
// the last row inside the area.
int StatusBarView::panelSide(QPointF point, QSizeF windowSize, const QRect& visibleArea)
{
    // Qt's coordinates: y grows downwards.
    const bool fitsBelow = point.y() + 5 + windowSize.height() <= visibleArea.bottom() + 1;
    const bool fitsAbove = point.y() - 5 - windowSize.height() >= visibleArea.top();
    return !fitsBelow && fitsAbove ? 3 : 1;
}

void StatusBarView::closePanel()
{
    if (m_statusView)
        m_statusView->EndTimer();
    // The window is hidden, not deleted; it stays until the next opening replaces it or the
    // destructor removes it.
    if (m_attachedWindow)
        m_attachedWindow->hide();
    m_hidden = true;
}

void StatusBarView::mouseEntered() { m_isInSelf = true; }

void StatusBarView::mouseExited()
{
    m_isInSelf = false;
    // The second's delay gives the pointer time to cross from the item to the panel, where
    // mouseInWindow(true) then keeps it open.
    m_services.after(1000, [this] { isHiddenWindow(); });
}

void StatusBarView::mouseInWindow(bool inside)
{
    m_isInWindow = inside;
    // Entering schedules a check as well; it does nothing if the pointer is still inside by then.
    m_services.after(1000, [this] { isHiddenWindow(); });
}

void StatusBarView::isHiddenWindow()
{
    if (isInSelf() || m_isInWindow)
        return;
    // The time is noted only when this check really closes an open panel. A late check on a closed
    // one would otherwise renew it and swallow the next click.
    if (!m_hidden)
        m_checkClosedAt = m_services.nowMs();
    closePanel();
}

void StatusBarView::showMainWindow()
{
    // The panel is closed first, and this happens even without a delegate.
    cleanWindow();
    if (m_delegate)
        m_delegate->showMainWindow();
}

void StatusBarView::cleanWindow() { closePanel(); }

void StatusBarView::freeUpButtonAction()
{
    // The panel stays open here, unlike in showMainWindow.
    if (m_delegate)
        m_delegate->freeUpButtonAction();
}

void StatusBarView::optimizeButtonAction()
{
    if (m_delegate)
        m_delegate->optimizeButtonAction();
}
