/*
 * Lays out application bundles in a temporary home and system root, and checks which of them the
 * Linux registry finds by bundle identifier. The root and the listed folders are static settings
 * shared by the whole process: they are set before the registry is made and put back at the end.
 * Lookups answer from the last reload, not from the disk.
 */
#include "Platform/ApplicationRegistry.h"
#include "support/BundleFixture.h"
#include "support/TempHome.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(ApplicationRegistryTest, LinuxBackendKnowsTheApplicationFolders)
{
    TempHome home;
    const QString system = home.makeDir("system");
    ApplicationRegistry::setSystemRoot(system);
    ApplicationRegistry::setListedApplicationFolders({home.file("Desktop"), home.file("Downloads")});
    writeBundle(system + "/Applications/Shared.app", "com.example.shared");
    writeBundle(home.file("Applications/Shared.app"), "com.example.shared"); // the system one was found first
    // A plain subfolder of Applications is searched, so this one is found, while the search does
    // not enter a bundle: Inner.app, inside Deep.app, stays unknown.
    writeBundle(home.file("Applications/Tools/Deep.app"), "com.example.deep");
    writeBundle(home.file("Applications/Deep.app/Contents/Helpers/Inner.app"), "com.example.inner");
    writeBundle(system + "/System/Library/CoreServices/Finder.app", "com.apple.finder");
    writeBundle(home.file("Desktop/Dropped.app"), "com.example.dropped");
    writeBundle(home.file("Downloads/Archive/Nested.app"), "com.example.nested"); // only the top level counts here

    const std::unique_ptr<ApplicationRegistry> backend = makeLinuxApplicationRegistry();
    ApplicationRegistry& registry = *backend;
    registry.reload();
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.shared"), system + "/Applications/Shared.app");
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.deep"), home.file("Applications/Tools/Deep.app"));
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.apple.finder"), system + "/System/Library/CoreServices/Finder.app");
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.dropped"), home.file("Desktop/Dropped.app"));
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.inner"), QString());
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.nested"), QString());

    // Installed later: known after the next reload.
    writeBundle(home.file("Applications/Later.app"), "com.example.later");
    // The bundle is on disk already, but a lookup does not search again by itself.
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.later"), QString());
    registry.reload();
    EXPECT_EQ(registry.applicationForBundleIdentifier("com.example.later"), home.file("Applications/Later.app"));
    // Without this, tests that run later in the same process would look for applications in a
    // folder that is gone.
    ApplicationRegistry::setSystemRoot(QString());
    ApplicationRegistry::setListedApplicationFolders({});
}
