#pragma once

#include "Platform/BackgroundWork.h"
#include "RightView/Uninstall/Tool/RelatedFilesDeletion.h"
#include "RightView/Uninstall/Tool/YvbDeleteExecutor.h"
#include "RightView/Uninstall/UninstallProgressWindowController.h"

#include <QPointer>
#include <functional>
#include <memory>

// The deletion a confirmed uninstall goes to: the delete executor removes the items on a worker
// while its progress window runs modally, and each report comes back to the main thread in list
// order. Reports that arrive once the window was closed change nothing. A confirmed uninstall is
// never stopped halfway: the run goes to its end even when this deletion is gone first.
class UninstallDeletion : public RelatedFilesDeletion
{
public:
    explicit UninstallDeletion(std::shared_ptr<YvbDeleteExecutor> executor);

    void executeDelete(const YbAppItemList& items, Report report) override;
    void showProgress(UninstallProgressDelegate* end) override;
    void changeProgressValue(int percent, const QString& path) override;
    void changeLabel(const QString& message) override;

    // How the progress window runs; exec() unless a test runs it otherwise.
    std::function<void(UninstallProgressWindowController& window)> runWindow;
    // The window of the present run; null before showProgress and once it was closed.
    UninstallProgressWindowController* progressWindow() const { return m_window; }

private:
    std::shared_ptr<YvbDeleteExecutor> m_executor;
    QPointer<UninstallProgressWindowController> m_window;

    // Reports that reach the main thread after the deletion is gone are dropped (declared last).
    LifeToken m_life;
};
