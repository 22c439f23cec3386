#pragma once

#include <QWidget>

class QToolButton;

// The main window: frameless and see-through, with rounded corners (radius 12). The content
// draws its own background; the user moves the window by dragging any part of it that no control
// takes. Its title-bar controls (close, minimise and the application menu's button) float over the
// content. Closing it hides it and says so (closed); whether the program goes on is the delegate's
// call.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 640;
    static constexpr double kCornerRadius = 12;

    explicit MainWindow(QWidget* parent = nullptr);

    // The full-size content view: everything the window shows lives in it.
    QWidget* contentView() const { return m_contentView; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* miniaturizeButton() const { return m_miniaturizeButton; }
    QToolButton* menuButton() const { return m_menuButton; }

    // Gives the window its look: no frame, a see-through background, rounded corners, movable by
    // its background. Call before the window is first shown.
    void applyLook();

    // Puts the title-bar controls back above the content (after content was added).
    void raiseTitleBarControls();

signals:
    // The desktop's appearance (light or dark, or its colours) changed.
    void appearanceChanged();
    // The window was closed (its close button, or the desktop's request): it is hidden now.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateMask();

    QWidget* m_contentView;
    QToolButton* m_closeButton;
    QToolButton* m_miniaturizeButton;
    QToolButton* m_menuButton;
};
