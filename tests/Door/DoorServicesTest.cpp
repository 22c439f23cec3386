// The guarded deleter reads the machine only through the services it is given: the volumes for
// the trash folders, the presenter of its confirmation alert and the defaults that keep its
// bookmarks, whatever the process has installed besides.
#include "Door/GetAuthorization.h"

#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(DoorServices, TheDeleterAsksOnlyTheServicesItWasGiven)
{
    DeleterHarness harness; // its volumes: "/" and "/Volumes/Disk"
    UserDefaults given(harness.home.file("Library/Preferences/given-defaults.plist"));
    given.setObject("Bookmark__Users_me_Data", FakeBookmarkService::dataFor("/Users/me/Data"));
    FakeAlertPresenter givenAlerts({0}); // "删除"
    // Another presenter made meanwhile, the one the test has installed.
    FakeAlertPresenter installedAlerts({1}); // "取消"

    GetAuthorizationServices services;
    services.files = &harness.files;
    services.authorization = &harness.authorization;
    services.bookmarks = &harness.bookmarks;
    services.mounts = &harness.volumes;
    services.alerts = &givenAlerts;
    services.defaults = &given;
    services.makeAdministratorScript = harness.scripts.factory();
    services.canRaisePrivileges = [] { return false; };
    GetAuthorization deleter(services);

    // The trash folder of a volume only the given list holds.
    EXPECT_TRUE(deleterInside(deleter).isPathSafeToDelete("/Volumes/Disk/.Trashes/" + QString::number(::getuid()) + "/old.txt"));
    // The alert is the given presenter's, answered "删除".
    EXPECT_TRUE(deleterInside(deleter).isPathSafeToDelete("/opt/tool/readme.txt"));
    EXPECT_EQ(givenAlerts.requests().size(), 1);
    EXPECT_TRUE(installedAlerts.requests().isEmpty());
    // The bookmark kept in the given defaults, not in the process's standard ones.
    EXPECT_EQ(deleterInside(deleter).activeSecurityScopes().value("/Users/me/Data"), "/Users/me/Data");
    EXPECT_TRUE(deleterInside(deleter).saveSecurityBookmarkForPath("/Users/me/Notes"));
    EXPECT_TRUE(given.objectForKey("Bookmark__Users_me_Notes").isValid());
    EXPECT_FALSE(harness.defaults.objectForKey("Bookmark__Users_me_Notes").isValid());
}
