/*
 * Supplies a backend that answers every entitlements query with nothing, whatever the bundle path.
 */
#include "Platform/CodeSigning.h"

namespace {

class LinuxCodeSigning final : public CodeSigning
{
public:
    std::optional<QVariantMap> entitlements(const QString&) override { return std::nullopt; }
};

} // namespace

std::unique_ptr<CodeSigning> makeLinuxCodeSigning() { return std::make_unique<LinuxCodeSigning>(); }
