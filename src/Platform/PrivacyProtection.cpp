/*
 * Answers false unless an override is set; the override is shared by the whole process, so a mutex
 * guards each access.
 */
#include "Platform/PrivacyProtection.h"

#include <mutex>

namespace {
std::mutex overrideMutex;
std::optional<bool> overrideValue;
} // namespace

namespace PrivacyProtection {

bool isAvailable()
{
    std::lock_guard lock(overrideMutex);
    return overrideValue.value_or(false);
}

void setOverride(std::optional<bool> available)
{
    std::lock_guard lock(overrideMutex);
    overrideValue = available;
}

} // namespace PrivacyProtection
