#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets the user move a window by dragging any part of its background: a left press that no child
// control takes starts a move. The window manager moves the window where it can; elsewhere the
// window follows the pointer itself.
class MovableByBackground : public QObject
{
    Q_OBJECT

public:
    // Installs the behaviour on window; it lives as long as the window.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MovableByBackground(QWidget* window);

    QWidget* m_window;
    bool m_dragging = false;
    QPoint m_pressOffset; // pointer position minus the window's position at the press
};
