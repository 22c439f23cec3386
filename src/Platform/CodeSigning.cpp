#include "Platform/CodeSigning.h"

namespace {

class LinuxCodeSigning final : public CodeSigning
{
public:
    std::optional<QVariantMap> entitlements(const QString&) override { return std::nullopt; }
};

} // namespace

CodeSigning& CodeSigning::shared()
{
    static LinuxCodeSigning linuxSigning;
    return linuxSigning;
}
