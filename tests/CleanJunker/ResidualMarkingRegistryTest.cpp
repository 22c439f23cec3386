#include "Platform/ApplicationRegistry.h"
#include "Platform/PlatformFolders.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

#include "support/JunkServices.h"
#include "support/BundleFixture.h"
#include "support/FakeRunningApplications.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using Target = ApplicationJunkTarget;

// The marking with the machine's own registry backend (no canned map): an application kept at the
// top level of a folder the uninstaller lists counts as installed, so its cache is no leftover.
TEST(ResidualMarkingRegistryTest, ApplicationsOnTheDesktopAndInDownloadsAreInstalled)
{
    TempHome home;
    FakeRunningApplications running;
    ApplicationRegistry::setSystemRoot(home.makeDir("system-root"));
    PlatformFolders::setPerUserTemporaryDirectory(home.makeDir("tmp/T") + QLatin1Char('/'));
    writeBundle(home.file("Desktop/Dropped.app"), "com.example.dropped");
    writeBundle(home.file("Downloads/Fetched.app"), "com.example.fetched");
    writeBundle(home.file("Downloads/Archive/Nested.app"), "com.example.nested"); // below the top level

    const auto target = [&](const char* owner) {
        Target t;
        t.path = home.file(QStringLiteral("Library/Caches/") + QString::fromUtf8(owner));
        t.owner = t.name = QString::fromUtf8(owner);
        t.kind = Target::Cache;
        return t;
    };
    ApplicationJunkTargets targets{target("com.example.dropped"), target("com.example.fetched"),
                                   target("com.example.nested")};
    FindJunkerPath::markResidualTargets(JunkServices({.running = &running}).paths(), targets, home.path());

    EXPECT_EQ(targets[0].kind, Target::Cache);
    EXPECT_EQ(targets[0].owner, "com.example.dropped");
    EXPECT_EQ(targets[1].kind, Target::Cache);
    EXPECT_EQ(targets[2].kind, Target::Residual);

    ApplicationRegistry::setSystemRoot(QString());
    PlatformFolders::setPerUserTemporaryDirectory(QString());
}

} // namespace
