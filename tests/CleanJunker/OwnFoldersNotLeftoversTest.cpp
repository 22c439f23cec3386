#include "Public/PzFeatureTracker.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "support/JunkServices.h"
#include "support/ApplicationJunkHome.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// The program's own folders are never offered as the leftovers of a removed application.
TEST(OwnFoldersNotLeftovers, TheUsageCounterFolderIsNotALeftover)
{
    ApplicationJunkHome home;
    PzFeatureTracker::sharedTracker()->logFeatureUse(QStringLiteral("scan_junk"));
    const QString counters = home.file("Library/Application Support/com.velmora.tracker");
    ASSERT_TRUE(QFileInfo(counters + "/stats.json").isFile());
    home.writeFile("Library/Preferences/com.velmora.Pomvex.plist", "<plist version=\"1.0\"><dict/></plist>");
    home.makeDir("Library/Application Support/com.gone.app");

    QStringList paths;
    for (const ApplicationJunkTarget& target : FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices().paths(), home.path()))
        paths.append(target.path);
    EXPECT_EQ(paths, QStringList{home.file("Library/Application Support/com.gone.app")});
}
