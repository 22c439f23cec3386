#include "Platform/WindowOwners.h"

namespace {

// A session without a client list: no window is known.
class NoWindowOwners final : public WindowOwners
{
public:
    QSet<qint64> windowOwnerPids() override { return {}; }
};

} // namespace

std::unique_ptr<WindowOwners> makeNoWindowOwners() { return std::make_unique<NoWindowOwners>(); }
