#pragma once

#include "Tab/StatusAttachedWindow.h"
#include "Tab/StatusAttachedWindowDelegate.h"
#include "Tab/StatusView.h"
#include "Tab/StatusViewDelegate.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class GetSystemInfo;
class QSystemTrayIcon;
class StatusBarViewDelegate;
struct AppServices;

// The program's item in the desktop's status area (the system tray): a small monochrome icon,
// "menuBar", drawn in the desktop's current text colour, and the status panel it opens. Where the
// desktop has no status area there is no icon; the panel can still be opened by mouseDown().
//
// A click opens the panel below the icon (above it where the desktop's bar is at the bottom of the
// screen), moved where it must to lie inside the available area of the screen that holds the icon
// (an icon at a corner of the screen): a new StatusView in a new StatusAttachedWindow each time, the previous pair released,
// after asking the delegate for the start volume's name and free space. A second click closes it. Leaving both the icon and the panel closes it a second
// later: every exit from the icon and every entry into or exit from the panel schedules one check
// 1 s later, never cancelled, which closes the panel unless the pointer is then over one of them.
// Losing the focus runs the check at once. The tray tells no pointer movement, so "over the icon"
// is the pointer inside the icon's known frame; and a click that comes within 300 ms of the check
// closing the panel (the click on the icon took the focus away first) does not open it again.
class StatusBarView : public QObject, public StatusViewDelegate, public StatusAttachedWindowDelegate
{
    Q_OBJECT

public:
    struct Services {
        StatusView::Services panel;
        // Runs fn after ms on the main thread (while the view lives).
        std::function<void(int ms, std::function<void()> fn)> after;
        // A steady clock in milliseconds.
        std::function<qint64()> nowMs;
        // The icon's frame on the screen (Qt's coordinates; empty when the tray does not tell) and
        // whether the pointer is over it; unset: the tray icon's.
        std::function<QRect()> itemFrame;
        std::function<bool()> pointerOverItem;
        // Where the pointer is: the panel's point when the icon's frame is not known.
        std::function<QPoint()> pointerPosition;
        // Whether to show an icon in the desktop's status area.
        bool showTrayIcon = true;

        static Services from(const AppServices& app);
    };

    explicit StatusBarView(Services services);
    ~StatusBarView() override;

    // Held weakly: the delegate outlives the view or clears itself.
    void setDelegate(StatusBarViewDelegate* delegate) { m_delegate = delegate; }
    StatusBarViewDelegate* delegate() const { return m_delegate; }

    // Keeps the image; the icon shown stays the one loaded when the view was made.
    void setTabBarIconImage(const QPixmap& image) { m_tabBarIconImage = image; }
    const QPixmap& tabBarIconImage() const { return m_tabBarIconImage; }

    // Draws the icon again, in the desktop's current appearance.
    void changeTabarIconImage();

    // The start volume's name and free-space text, shown by the panel (an open one as they
    // arrive). Any thread.
    void setSystemName(const QString& name);
    QString systemName() const;
    void setSystemFreeSize(const QString& freeSize);
    QString systemFreeSize() const;

    // The tray icon, or nullptr when the desktop has no status area.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // A click on the icon: opens or closes the panel.
    void mouseDown();
    // The pointer over the icon, where the desktop tells it.
    void mouseEntered();
    void mouseExited();

    // StatusAttachedWindowDelegate.
    void mouseInWindow(bool inside) override;
    // The closing check.
    void isHiddenWindow() override;

    // StatusViewDelegate.
    void showMainWindow() override;
    void cleanWindow() override;
    void freeUpButtonAction() override;
    void optimizeButtonAction() override;

    // The side the panel hangs on: below the point (1), or above it (3) where the desktop's panel is
    // at the bottom of the screen and a panel below would leave the screen's visible area.
    static int panelSide(QPointF point, QSizeF windowSize, const QRect& visibleArea);

    // Whether the panel is closed (true at first).
    bool hidden() const { return m_hidden; }
    StatusView* statusView() const { return m_statusView; }
    StatusAttachedWindow* attachedWindow() const { return m_attachedWindow; }

private:
    void closePanel();
    void fillPanelTexts();
    bool isInSelf() const;

    Services m_services;
    QPixmap m_iconImage; // "menuBar", loaded once
    QPixmap m_tabBarIconImage;
    StatusBarViewDelegate* m_delegate = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QPointer<StatusView> m_statusView;
    QPointer<StatusAttachedWindow> m_attachedWindow;
    bool m_isInSelf = false;
    bool m_isInWindow = false;
    bool m_hidden = true;
    qint64 m_checkClosedAt = -1;
    mutable std::mutex m_textLock;
    QString m_systemName;
    QString m_systemFreeSize;
};
