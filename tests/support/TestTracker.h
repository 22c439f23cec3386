#pragma once

#include "Platform/UserDefaults.h"
#include "Public/PzFeatureTracker.h"
#include "support/FakeHttpClient.h"
#include "support/FakeUsageIdSource.h"

// Usage counters of a test's own, for what it builds: counted in the home the process has when it
// is made (make it after the test's TempHome), as the program's are; a usage report would go to a
// client that answers at once, with no machine id.
struct TestTracker {
    FakeHttpClient http;
    FakeUsageIdSource usageIds{std::nullopt};
    UserDefaults defaults{QString()};
    PzFeatureTracker tracker{http, usageIds, defaults};
};
