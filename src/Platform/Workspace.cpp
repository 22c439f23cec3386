#include "Platform/Workspace.h"

#include "Platform/ProcessRunner.h"

#include <atomic>

namespace {

class DesktopWorkspace final : public Workspace
{
public:
    bool openUrl(const QUrl& url) override
    {
        // A link with a scheme never starts with "-", so the opener cannot take it for an option.
        if (!url.isValid() || url.scheme().isEmpty())
            return false;
        return startDetachedProcess(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    }
};

std::atomic<Workspace*> installedWorkspace{nullptr};

} // namespace

Workspace& Workspace::shared()
{
    if (Workspace* installed = installedWorkspace.load())
        return *installed;
    static DesktopWorkspace workspace;
    return workspace;
}

void Workspace::setShared(Workspace* workspace) { installedWorkspace.store(workspace); }
