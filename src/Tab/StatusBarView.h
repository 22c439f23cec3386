#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <mutex>

class QSystemTrayIcon;
class StatusBarViewDelegate;

// The program's item in the desktop's status area (the system tray): a small monochrome icon,
// "menuBar", drawn in the desktop's current text colour. Where the desktop has no status area the
// view shows nothing, and everything else works as usual.
//
// A click asks the delegate for the start volume's name and free space (getSystemInfo), which the
// status panel shows when it opens. The panel itself is not built yet, so a click then does what
// the panel's window button does: it brings the main window back (showMainWindow).
class StatusBarView : public QObject
{
    Q_OBJECT

public:
    StatusBarView();
    ~StatusBarView() override;

    // Held weakly: the delegate outlives the view or clears itself.
    void setDelegate(StatusBarViewDelegate* delegate) { m_delegate = delegate; }
    StatusBarViewDelegate* delegate() const { return m_delegate; }

    // Keeps the image; the icon shown stays the one loaded when the view was made.
    void setTabBarIconImage(const QPixmap& image) { m_tabBarIconImage = image; }
    const QPixmap& tabBarIconImage() const { return m_tabBarIconImage; }

    // Draws the icon again, in the desktop's current appearance.
    void changeTabarIconImage();

    // The start volume's name and free-space text, shown the next time the panel opens. Any thread.
    void setSystemName(const QString& name);
    QString systemName() const;
    void setSystemFreeSize(const QString& freeSize);
    QString systemFreeSize() const;

    // The tray icon, or nullptr when the desktop has no status area.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // A click on the icon.
    void mouseDown();

private:
    QPixmap m_iconImage; // "menuBar", loaded once
    QPixmap m_tabBarIconImage;
    StatusBarViewDelegate* m_delegate = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    mutable std::mutex m_textLock;
    QString m_systemName;
    QString m_systemFreeSize;
};
