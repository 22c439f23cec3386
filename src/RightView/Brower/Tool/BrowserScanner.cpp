/*
 * Runs a scan by passing each application folder through a single BrowserDiscovery, which hands
 * new categories to a BrowserCounter for sizing and appends its entries to one shared list.
 * Separately, it picks running browsers by name and pins their processes.
 */
#include "RightView/Brower/Tool/BrowserScanner.h"

#include "Platform/PropertyList.h"
#include "RightView/Brower/Tool/BrowserCounter.h"
#include "RightView/Brower/Tool/BrowserDiscovery.h"

BrowserScanner::BrowserScanner(BrowserCleanerServices services) : m_services(std::move(services)) {}

QVariantMap BrowserScanner::readHistoryTemp(const QString& path) { return PropertyList::readDictionary(path).value_or(QVariantMap()); }

BrowserScanner::Result BrowserScanner::getBrowserArr()
{
    // Cleared on entry, so a stop applies only to a scan already under way.
    m_stop = false;
    Result result;
    BrowserCounter counter(m_services);
    // The lambda holds counter by reference, so counter has to be declared first and outlive
    // discovery.
    BrowserDiscovery discovery(m_services, readHistoryTemp(m_services.historyTempPath),
                               [&counter](BrowerObj& category) { counter.sizeCategory(category); }, &m_stop);
    for (const QString& folder : m_services.applicationPaths) {
        if (m_stop)
            break;
        discovery.applicationsInPath(folder, result.browserArr);
    }
    return result;
}

bool BrowserScanner::isRunningBrowserName(const QString& name)
{
    // "Google Chrome Canary" fails the exact test, while "Safari Technology Preview" passes the
    // contained one.
    static const QString exact[] = {"Google Chrome", "Firefox", "Opera", "QQ Browser"};
    static const QString contained[] = {"Safari", "Microsoft Edge", "Chromium"};
    for (const QString& text : exact) {
        if (name == text)
            return true;
    }
    for (const QString& text : contained) {
        if (name.contains(text))
            return true;
    }
    return false;
}

QList<BrowserProcess> BrowserScanner::runningBrowsers() const
{
    QList<BrowserProcess> browsers;
    for (const RunningApplication& application : m_services.running->runningApplications()) {
        if (!isRunningBrowserName(application.name))
            continue;
        // An application whose process can no longer be pinned is left out.
        if (std::shared_ptr<ProcessHandle> process = BrowserProcess::pin(application))
            browsers.append({application, std::move(process)});
    }
    return browsers;
}
