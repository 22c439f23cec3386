#include "RightView/Uninstall/UninstallDeletion.h"

UninstallDeletion::UninstallDeletion(std::shared_ptr<YvbDeleteExecutor> executor) : m_executor(std::move(executor))
{
    runWindow = [](UninstallProgressWindowController& window) { window.exec(); };
}

void UninstallDeletion::executeDelete(const YbAppItemList& items, std::weak_ptr<YvbDeleteExecutorDelegate> reports)
{
    m_executor->executeDelete(items, std::move(reports));
}

void UninstallDeletion::showProgress(UninstallProgressDelegate* end)
{
    UninstallProgressWindowController window;
    window.setDelegate(end);
    m_window = &window;
    runWindow(window);
    m_window = nullptr;
}

void UninstallDeletion::changeProgressValue(int percent, const QString& path)
{
    if (m_window)
        m_window->changeProgressValue(percent, path);
}

void UninstallDeletion::changeLabel(const QString& message)
{
    if (m_window)
        m_window->changeLabel(message);
}
