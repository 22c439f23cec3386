#pragma once

#include "RightView/Brower/Tool/BrowerObj.h"
#include "RightView/Brower/Tool/BrowserCleanerServices.h"
#include "RightView/Brower/Tool/BrowserProcess.h"

#include <QList>
#include <QVariantMap>
#include <atomic>

// The browser page's scan: finds the browsers and their profiles (BrowserDiscovery) and counts or
// sizes every category (BrowserCounter), on the calling thread; the page runs it on a worker and
// takes the list it answers whole. A count whose question has not been answered yet waits while the
// main thread shows it, so the main thread must not wait for a scan.
class BrowserScanner
{
public:
    struct Result {
        BrowerObjList browserArr; // every entry and category checked, except counts the user refused
    };

    explicit BrowserScanner(BrowserCleanerServices services);

    Result getBrowserArr();

    // Ends a running scan early (any thread); it answers what it found so far.
    void setStop(bool stop) { m_stop = stop; }

    // The categories of each browser key, from the property list at path; empty when it cannot be
    // read.
    static QVariantMap readHistoryTemp(const QString& path);

    // The scan's test of a running application's name: it contains "Safari", "Microsoft Edge" or
    // "Chromium", or is exactly "Google Chrome", "Firefox", "Opera" or "QQ Browser".
    static bool isRunningBrowserName(const QString& name);
    // The running applications that pass the test, each with its process pinned now.
    QList<BrowserProcess> runningBrowsers() const;

private:
    BrowserCleanerServices m_services;
    std::atomic<bool> m_stop{false};
};
