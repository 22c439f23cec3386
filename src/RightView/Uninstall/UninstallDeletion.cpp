/*
 * Runs a deletion in the background and shows its progress window on the main thread. Reports of
 * the worker come back as main-thread calls, and changeProgressValue and changeLabel reach the
 * window only while showProgress is inside runWindow; otherwise they do nothing.
 */
#include "RightView/Uninstall/UninstallDeletion.h"

UninstallDeletion::UninstallDeletion(std::shared_ptr<YvbDeleteExecutor> executor) : m_executor(std::move(executor))
{
    runWindow = [](UninstallProgressWindowController& window) { window.exec(); };
}

void UninstallDeletion::executeDelete(const YbAppItemList& items, Report report)
{
    // The worker holds the executor until its run ends; each report is handed to the main thread
    // as it comes, so the window hears them in list order.
    const LifeWatch alive = m_life.watch();
    m_life.runInBackground(
        [executor = m_executor, items, alive, report = std::move(report)] {
            YvbDeleteExecutor::Sink sink;
            // The sink lives only as long as the run, so it may capture by reference; the inner
            // call runs later and therefore takes copies.
            sink.deleted = [&](const YbAppItemPtr& item, bool existedAtStart) {
                alive.deliverOnMain([report, item, existedAtStart] { report(item, true, existedAtStart); });
            };
            sink.failed = [&](const YbAppItemPtr& item) {
                alive.deliverOnMain([report, item] { report(item, false, false); });
            };
            // run needs a stop flag; this one is never set, so no item is skipped.
            const std::atomic<bool> neverStopped{false};
            return executor->run(items, neverStopped, sink);
        },
        [](const YvbDeleteExecutor::Result&) {});
}

void UninstallDeletion::showProgress(UninstallProgressDelegate* end)
{
    UninstallProgressWindowController window;
    window.setDelegate(end);
    m_window = &window;
    runWindow(window);
    // The window is a local object, so the pointer must be cleared before it is destroyed.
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
