#include "Platform/CodeSigning.h"

#include <atomic>

namespace {

class LinuxCodeSigning final : public CodeSigning
{
public:
    std::optional<QVariantMap> entitlements(const QString&) override { return std::nullopt; }
};

std::atomic<CodeSigning*> installedSigning{nullptr};

} // namespace

CodeSigning& CodeSigning::shared()
{
    if (CodeSigning* installed = installedSigning.load())
        return *installed;
    static LinuxCodeSigning linuxSigning;
    return linuxSigning;
}

void CodeSigning::setShared(CodeSigning* signing) { installedSigning.store(signing); }
