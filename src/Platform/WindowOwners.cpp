#include "Platform/WindowOwners.h"

#include <atomic>

namespace {

// A session without a client list: no window is known.
class NoWindowOwners final : public WindowOwners
{
public:
    QSet<qint64> windowOwnerPids() override { return {}; }
};

std::atomic<WindowOwners*> installedOwners{nullptr};

} // namespace

WindowOwners& WindowOwners::shared()
{
    if (WindowOwners* installed = installedOwners.load())
        return *installed;
    static NoWindowOwners none;
    return none;
}

void WindowOwners::setShared(WindowOwners* owners) { installedOwners.store(owners); }
