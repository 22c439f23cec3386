#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// The window of the permission prompts: a title, an explanation and a button that leads to the
// system settings. The window's own close button goes through the owner's close handler, so the
// owner decides how the modal run ends.
class PermissionPromptWindow : public QDialog
{
    Q_OBJECT

public:
    PermissionPromptWindow(const QString& title, const QString& text, const QString& settingsTitle);

    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* titleBarView() const { return m_titleBarView; }
    QPushButton* settingsButton() const { return m_settingsButton; }

    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // Centres the window on its screen and runs it application-modally; answers its result code.
    int runModal();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_titleLabel = nullptr;
    QWidget* m_titleBarView = nullptr;
    QPushButton* m_settingsButton = nullptr;
    std::function<void()> m_closeHandler;
    bool m_inCloseHandler = false;
};
