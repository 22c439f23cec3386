#include "Platform/PreferenceDomains.h"
#include "Platform/PropertyList.h"
#include "support/HostileEntries.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using Host = PreferenceDomains::Host;

namespace {

struct Domains {
    TempHome home;
    QString folder = home.path() + "/Library/Preferences";
    LinuxPreferenceDomains domains{folder, QStringLiteral("564D1A2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B"), true};
};

} // namespace

TEST(PreferenceDomains, NamesTheFilesAMacKeepsPerDomainAndPerHost)
{
    Domains d;
    EXPECT_EQ(d.domains.filePath("com.apple.finder", Host::Any), d.folder + "/com.apple.finder.plist");
    EXPECT_EQ(d.domains.filePath("Apple Global Domain", Host::Any), d.folder + "/.GlobalPreferences.plist");
    EXPECT_EQ(d.domains.filePath("com.apple.notificationcenterui", Host::Current),
              d.folder + "/ByHost/com.apple.notificationcenterui.564D1A2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B.plist");
    EXPECT_EQ(d.domains.filePath("Apple Global Domain", Host::Current),
              d.folder + "/ByHost/.GlobalPreferences.564D1A2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B.plist");
    // A domain is a file name, never a way out of the folder.
    EXPECT_EQ(d.domains.filePath("../com.apple.finder", Host::Any), "");
    EXPECT_EQ(d.domains.filePath("..", Host::Any), "");

    // Without a host id there is no file of this host: nothing is read or written for it.
    LinuxPreferenceDomains noHost(d.folder, QString(), true);
    EXPECT_EQ(noHost.filePath("com.apple.notificationcenterui", Host::Current), "");
    EXPECT_FALSE(noHost.setValues("com.apple.notificationcenterui", {{"doNotDisturb", true}}, Host::Current));
}

TEST(PreferenceDomains, HostIdIsThePlatformUuidInAMacsForm)
{
    EXPECT_EQ(LinuxPreferenceDomains::hostIdFromPlatformUUID("564d1a2b0c3d4e5f8a9b0c1d2e3f4a5b"),
              "564D1A2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(LinuxPreferenceDomains::hostIdFromPlatformUUID("564d1a2b"), "");
    EXPECT_EQ(LinuxPreferenceDomains::hostIdFromPlatformUUID("../../../../../../etc/passwd0000000"), "");
}

TEST(PreferenceDomains, AChangeKeepsTheFilesOtherKeysAndMakesTheHostFolder)
{
    Domains d;
    const QString finder = d.folder + "/com.apple.finder.plist";
    d.home.makeDir("Library/Preferences");
    ASSERT_TRUE(PropertyList::writeFile(finder, QVariantMap{{"ShowPathbar", true}, {"AppleShowAllFiles", "YES"}}));
    ASSERT_TRUE(d.domains.setValues("com.apple.finder", {{"AppleShowAllFiles", true}, {"ShowPathbar", QVariant()}},
                                    Host::Any));
    EXPECT_EQ(*PropertyList::readDictionary(finder), (QVariantMap{{"AppleShowAllFiles", true}}));

    // No file yet: no values, and the first change makes it (and the ByHost folder).
    EXPECT_EQ(*d.domains.entries("com.apple.notificationcenterui", Host::Current), QVariantMap());
    ASSERT_TRUE(d.domains.setValues("com.apple.notificationcenterui", {{"doNotDisturb", true}}, Host::Current));
    EXPECT_EQ(d.domains.value("com.apple.notificationcenterui", "doNotDisturb", Host::Current), QVariant(true));
    EXPECT_TRUE(PropertyList::readDictionary(d.domains.filePath("com.apple.notificationcenterui", Host::Current)));
}

// A file that is there but is no readable dictionary (damaged, a link, a pipe) is never replaced:
// a fresh file holding only the new key would lose everything it held.
TEST(PreferenceDomains, AFileThatCannotBeReadIsLeftAsItIs)
{
    Domains d;
    const QString dock = d.folder + "/com.apple.dock.plist";
    const QByteArray damaged("<?xml version=\"1.0\"?><plist><dict><key>autohide</key><tru");
    TempHome::writeFileAt(dock, damaged);
    EXPECT_FALSE(d.domains.entries("com.apple.dock", Host::Any));
    EXPECT_FALSE(d.domains.setValues("com.apple.dock", {{"autohide", true}}, Host::Any));
    EXPECT_EQ(TempHome::readFileAt(dock), damaged);

    const QString elsewhere = d.home.writeFile("elsewhere.plist", "kept");
    const QString finder = d.folder + "/com.apple.finder.plist";
    ASSERT_TRUE(makeLink(elsewhere, finder));
    EXPECT_FALSE(d.domains.setValues("com.apple.finder", {{"CreateDesktop", false}}, Host::Any));
    EXPECT_EQ(entryType(finder), mode_t(S_IFLNK));
    EXPECT_EQ(TempHome::readFileAt(elsewhere), "kept");
}
