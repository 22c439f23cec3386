#pragma once

#include <optional>

// Whether the system guards the user's private folders (mail, browser data) behind a permission
// the user grants per application in the system settings. Linux has no such guard: a folder the
// user may read, the program may read too, so the answer there is false.
namespace PrivacyProtection {

bool isAvailable();

// Tests fix the answer; std::nullopt restores the real one.
void setOverride(std::optional<bool> available);

} // namespace PrivacyProtection
