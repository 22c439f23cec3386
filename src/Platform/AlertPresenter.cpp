#include "Platform/AlertPresenter.h"

#include "Platform/Dispatch.h"

#include <atomic>

namespace {
std::atomic<AlertPresenter*> installed{nullptr};
}

AlertPresenter* AlertPresenter::shared() { return installed.load(); }

void AlertPresenter::setShared(AlertPresenter* presenter) { installed.store(presenter); }

int runAlert(AlertPresenter* presenter, const AlertRequest& request)
{
    int answer = -1;
    if (!presenter)
        return answer;
    dispatchSyncMain([&] { answer = presenter->runModal(request); });
    return answer;
}
