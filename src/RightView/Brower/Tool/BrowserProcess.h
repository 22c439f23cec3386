#pragma once

#include "Platform/ProcessHandle.h"
#include "Platform/RunningApplications.h"

#include <QList>
#include <QString>
#include <memory>

// A running browser the page asks the user to close: the application as the workspace listed it and
// its process, pinned when it was found.
struct BrowserProcess {
    RunningApplication application;
    std::shared_ptr<ProcessHandle> process;

    // The application's process pinned now; null when it is gone, started anew under the same id,
    // or is one that is never signalled (ids 1 and below, this program).
    static std::shared_ptr<ProcessHandle> pin(const RunningApplication& application)
    {
        auto handle = std::make_shared<ProcessHandle>(ProcessHandle::open(application.processIdentifier, application.startTime));
        return handle->isValid() ? handle : nullptr;
    }

    // The names, the first alone and each further one after a ",".
    static QString namesText(const QList<BrowserProcess>& processes)
    {
        QStringList names;
        for (const BrowserProcess& process : processes)
            names.append(process.application.name);
        return names.join(QLatin1Char(','));
    }
};
