/*
 * Scans a prepared home folder for application junk and checks which folders come back. A folder
 * of a removed application stands beside the program's own in both tests, so an empty result
 * cannot pass. The first test takes the own names as the services give them, the second replaces
 * them to show that the exclusion rests on that list.
 */
#include "Public/PzFeatureTracker.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "support/JunkServices.h"
#include "support/ApplicationJunkHome.h"
#include "support/QtPrinters.h"
#include "support/TestTracker.h"

#include <gtest/gtest.h>

// The program's own folders are never offered as the leftovers of a removed application.
TEST(OwnFoldersNotLeftovers, TheUsageCounterFolderIsNotALeftover)
{
    ApplicationJunkHome home;
    TestTracker usage;
    usage.tracker.logFeatureUse(QStringLiteral("scan_junk"));
    const QString counters = home.file("Library/Application Support/com.velmora.tracker");
    // Stops the test if logging the use left no counter file, since the scan would then have no
    // counter folder to leave out.
    ASSERT_TRUE(QFileInfo(counters + "/stats.json").isFile());
    home.writeFile("Library/Preferences/com.velmora.Pomvex.plist", "<plist version=\"1.0\"><dict/></plist>");
    home.makeDir("Library/Application Support/com.gone.app");

    QStringList paths;
    for (const ApplicationJunkTarget& target : FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path()))
        paths.append(target.path);
    EXPECT_EQ(paths, QStringList{home.file("Library/Application Support/com.gone.app")});
}

TEST(OwnFoldersNotLeftovers, TheProgramsOwnNamesAreTheOnesItsServicesGive)
{
    ApplicationJunkHome home;
    home.makeDir("Library/Application Support/com.example.mine");
    home.makeDir("Library/Application Support/com.gone.app");
    JunkServices junk{home.platform()};
    FindJunkerPath::Services services = junk.paths();
    // Captures services by reference, so a call sees the ownNames set just before it.
    const auto leftovers = [&] {
        QStringList paths;
        for (const ApplicationJunkTarget& target : FindJunkerPath::applicationJunkTargetsForHomeDirectory(services, home.path()))
            paths.append(target.path);
        paths.sort();
        return paths;
    };

    services.ownNames = {QStringLiteral("com.example.mine")};
    EXPECT_EQ(leftovers(), QStringList{home.file("Library/Application Support/com.gone.app")});
    // With no own names left, com.example.mine is judged by its shape alone, like com.gone.app.
    services.ownNames.clear();
    EXPECT_EQ(leftovers(), (QStringList{home.file("Library/Application Support/com.example.mine"),
                                        home.file("Library/Application Support/com.gone.app")}));
}
