/*
 * Hands the alert to the main thread and blocks until it is answered, which keeps the lambda's
 * by-reference captures valid.
 */
#include "Platform/AlertPresenter.h"

#include "Platform/Dispatch.h"

int runAlert(AlertPresenter* presenter, const AlertRequest& request)
{
    int answer = -1;
    if (!presenter)
        return answer;
    dispatchSyncMain([&] { answer = presenter->runModal(request); });
    return answer;
}
