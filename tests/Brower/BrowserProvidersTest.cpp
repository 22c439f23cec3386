// The path providers of the Chromium-family browsers.

#include "Platform/FileOperations.h"
#include "RightView/Brower/Tool/BaseBrowerManager.h"
#include "RightView/Brower/Tool/BrowserDatabase.h"
#include "RightView/Brower/Tool/ChromiumManager.h"
#include "RightView/Brower/Tool/MicrosoftEdgeManager.h"
#include "RightView/Brower/Tool/QQBrowserManager.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

TEST(BrowserProvidersTest, EachEdgeChannelHasItsFolder)
{
    // The providers take no home folder as an argument, yet their paths are expected below this
    // one, so the fixture has to exist before they are asked.
    TempHome home;
    const MicrosoftEdgeManager dev(2);
    EXPECT_EQ(dev.getBrowserDefaultPath(), home.path() + "/Library/Application Support/Microsoft Edge Dev/Default");
    EXPECT_EQ(dev.getCachePath(), home.path() + "/Library/Caches/Microsoft Edge Dev/Default/Cache");
    // Number 2 gives the Dev folder above, while 7 gives the plain folder name.
    EXPECT_EQ(MicrosoftEdgeManager(7).folderName(), "Microsoft Edge");
    EXPECT_EQ(ChromiumManager().getHistoryDBPath(),
              home.path() + "/Library/Application Support/Chromium/Default/History");
    // This cache path ends in a slash and names no profile, unlike the one above that goes down to
    // Default/Cache.
    EXPECT_EQ(QQBrowserManager().getCachePath(), home.path() + "/Library/Caches/QQBrowser2/");
    EXPECT_EQ(QQBrowserManager().getPasswordDBPath(),
              home.path() + "/Library/Application Support/QQBrowser2/Default/Login Data");
}

TEST(BrowserProvidersTest, ItemRecordsAndListingDepth)
{
    TempHome home;
    // The name is what follows the last slash, so a folder path with a trailing slash gives an
    // empty one. Without a slash the whole text comes back.
    EXPECT_EQ(BaseBrowerManager::getFileNameByPath("/a/b/"), "");
    EXPECT_EQ(BaseBrowerManager::getFileNameByPath("name"), "name");
    home.writeFile("Top/one.txt", "1");
    home.writeFile("Top/Sub/two.txt", "2");
    // The link points at a real file in the same folder, yet the listing below must leave it out.
    QFile::link(home.file("Top/one.txt"), home.file("Top/alias"));
    const std::optional<QVariantMap> record = BaseBrowerManager::getItemDataByPath(systemFiles(), home.file("Top/one.txt"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("itemName"), "one.txt");
    EXPECT_EQ(record->value("isDirectory"), false);
    // A plain file counts as one item, itself.
    EXPECT_EQ(record->value("totalSubNum"), 1);
    EXPECT_FALSE(BaseBrowerManager::getItemDataByPath(systemFiles(), home.file("Top/none")));

    QSet<QString> names;
    // With a depth of 1 the listing names "Sub" but doesn't go into it, so two.txt is absent.
    for (const QVariantMap& item : BaseBrowerManager::getPrivacyItemArrayByPath(systemFiles(), home.file("Top"), 1, true, true))
        names.insert(item.value("itemName").toString());
    EXPECT_EQ(names, (QSet<QString>{"one.txt", "Sub"}));
}

TEST(BrowserProvidersTest, ARunningBrowsersDatabaseIsReadFromACopyThatGoesWithTheConnection)
{
    TempHome home;
    // Writing the file also makes its folder. The file is then replaced by one of zero bytes,
    // which SQLite takes as an empty database.
    const QString history = home.writeFile("Default/History");
    QFile(history).remove();
    {
        // An empty database file still opens; what matters is where.
        QFile file(history);
        file.open(QIODevice::WriteOnly);
    }
    std::unique_ptr<BrowserDatabase> database = ChromiumManager().getReadableDBByPath(systemFiles(), history, true);
    ASSERT_TRUE(database);
    // The path is kept now because it is needed after the connection has been closed.
    const QString copy = database->openedPath();
    EXPECT_NE(copy, history);
    EXPECT_TRUE(copy.endsWith("/tamsel_back_History"));
    // The copy holds private data, so its folder must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    BaseBrowerManager::closeDatabase(database);
    // The copy lives as long as its connection: closing the one removes the other.
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The browser's own folder gains neither a copy nor a log file.
    EXPECT_EQ(QDir(home.file("Default")).entryList(QDir::Files), QStringList{"History"});
    // A missing source gives null rather than a new empty database.
    EXPECT_FALSE(ChromiumManager().getReadableDBByPath(systemFiles(), home.file("Default/none"), true));
}
