/*
 * Runs the full-disk-access prompt and turns the way it ends into an Answer. Both closing paths
 * end the modal run through done(), whose value runModal returns.
 */
#include "Auth/FullDiskAccessViewController.h"

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Auth/PermissionPromptWindow.h"
#include "Platform/PrivacyProtection.h"
#include "Platform/Workspace.h"

#include <QApplication>
#include <QPushButton>

FullDiskAccessViewController::FullDiskAccessViewController(Workspace& workspace) : m_workspace(workspace) {}

FullDiskAccessViewController::~FullDiskAccessViewController()
{
    delete m_window.data();
}

PermissionPromptWindow* FullDiskAccessViewController::window()
{
    if (!m_window) {
        m_window = new PermissionPromptWindow(
            QStringLiteral("开启完全磁盘访问权限"),
            QStringLiteral("Velmora 需要“完全磁盘访问权限”才能扫描邮件附件、浏览器缓存等受系统保护的位置。"
                           "请在“系统偏好设置 > 安全性与隐私 > 隐私 > 完全磁盘访问权限”中勾选 Velmora。"),
            QStringLiteral("前往设置"));
        m_window->setCloseHandler([this] { closeWindow(); });
        QObject::connect(m_window->settingsButton(), &QPushButton::clicked, m_window, [this] { openSetView(); });
    }
    return m_window;
}

int FullDiskAccessViewController::runModal() { return window()->runModal(); }

void FullDiskAccessViewController::closeWindow()
{
    if (!m_window)
        return;
    // Outside a modal run there is no answer to give, so the window is only closed.
    if (QApplication::activeModalWidget() == m_window)
        m_window->done(Closed);
    m_window->close();
}

void FullDiskAccessViewController::openSetView()
{
    if (!m_window || !PrivacyProtection::isAvailable())
        return;
    // done() has to come before close(). It hides the window, so when close() triggers the close
    // handler, closeWindow no longer finds it modal and does not replace the answer 1 with 0.
    if (QApplication::activeModalWidget() == m_window)
        m_window->done(SettingsOpened);
    m_window->close();
    m_workspace.openUrl(QUrl(FullDiskAccessAuthorizer::settingsPaneUrl));
}
