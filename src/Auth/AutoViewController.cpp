/*
 * Shows the automation prompt and opens the matching settings pane. The window is built on demand,
 * and its close handler and settings button lead back to closeWindow and openSetView.
 */
#include "Auth/AutoViewController.h"

#include "Auth/PermissionPromptWindow.h"
#include "Platform/PrivacyProtection.h"
#include "Platform/Workspace.h"

#include <QApplication>
#include <QPushButton>

const QString AutoViewController::settingsPaneUrl =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");

AutoViewController::AutoViewController(Workspace& workspace) : m_workspace(workspace) {}

AutoViewController::~AutoViewController()
{
    delete m_window.data();
}

PermissionPromptWindow* AutoViewController::window()
{
    // Also true after the window was destroyed elsewhere, as the QPointer is then null; a new one
    // is built.
    if (!m_window) {
        m_window = new PermissionPromptWindow(
            QStringLiteral("开启自动化权限"),
            QStringLiteral("Velmora 需要控制“System Events”才能为您切换系统设置。"
                           "请在“系统偏好设置 > 安全性与隐私 > 隐私 > 自动化”中允许 Velmora。"),
            QStringLiteral("前往设置"));
        m_window->setCloseHandler([this] { closeWindow(); });
        QObject::connect(m_window->settingsButton(), &QPushButton::clicked, m_window, [this] { openSetView(); });
    }
    return m_window;
}

int AutoViewController::runModal() { return window()->runModal(); }

void AutoViewController::closeWindow()
{
    if (!m_window)
        return;
    // done() ends a running exec(). A window that is not the active modal one is just closed, and
    // its result stays untouched.
    if (QApplication::activeModalWidget() == m_window)
        m_window->done(QDialog::Rejected);
    m_window->close();
}

void AutoViewController::openSetView()
{
    if (PrivacyProtection::isAvailable())
        m_workspace.openUrl(QUrl(settingsPaneUrl));
}
