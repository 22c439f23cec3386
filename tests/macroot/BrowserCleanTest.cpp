// The browser cleaner on a profile the real browser wrote: Chromium, started headless as the user
// "demo", visits pages of a local server with its profile in the user's Application Support folder;
// then the page's scan counts what it left and the page's clean clears it. And Safari's history in
// write-ahead-log mode, read from a copy in the user's temporary folder, which on a Mac-shaped disk
// lies behind a link (/var leads into /private/var).

#include "Platform/PlatformFolders.h"
#include "Platform/ProcessRunner.h"
#include "Program/ProgramServices.h"
#include "Door/GetAuthorization.h"
#include "RightView/Brower/Tool/BrowserCleaner.h"
#include "RightView/Brower/Tool/BrowserDatabase.h"
#include "RightView/Brower/Tool/BrowserScanner.h"
#include "support/BrowserHarness.h"
#include "support/BundleFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace BrowserFixtures;

namespace {

const QString dataFolder = QStringLiteral("/Users/demo/Library/Application Support/Chromium");
const QString profile = dataFolder + QStringLiteral("/Default");

// Runs the browser headless on one page until it has written its profile and quit.
bool visit(const QString& url)
{
    const ProcessResult result = runProcess(
        QStringLiteral("chromium"),
        {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + dataFolder, "--dump-dom", url},
        OutputChannels::Separate, {}, 60000);
    return result.started && !result.timedOut && result.exitCode == 0 && result.output.contains("hello");
}

BrowerObj* categoryOf(const BrowerObj& entry, const QString& key)
{
    for (const BrowerObjPtr& category : entry.chrArr) {
        if (category->name == key)
            return category.get();
    }
    return nullptr;
}

// Makes a database in write-ahead-log mode whose rows are all still in its log, as a running
// browser leaves it.
void makeDatabaseInItsLog(const QString& path, const char* sql)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

TEST(BrowserClean, CountsAndClearsSafarisHistoryInWriteAheadLogMode)
{
    writeBundle(QStringLiteral("/Users/demo/Applications/Safari.app"), "com.apple.Safari", "Safari");
    const QString history = QStringLiteral("/Users/demo/Library/Safari/History.db");
    makeDatabaseInItsLog(history, safariHistory);
    ASSERT_TRUE(BrowserDatabase::usesWriteAheadLog(history));
    ASSERT_TRUE(QFileInfo(history + "-wal").size() > 0);
    // The user's temporary folder, where the copy goes, is reached through a link.
    ASSERT_TRUE(PlatformFolders::perUserTemporaryDirectory().startsWith("/var/folders/"));
    ASSERT_TRUE(QFileInfo(QStringLiteral("/var")).isSymLink());

    FakeAlertPresenter alerts({0, 0, 0, 0});
    ProgramServices program(platformWith({.alerts = &alerts}));
    BrowserCleanerServices services = BrowserCleanerServices::from(program.services());
    services.historyTempPath = QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/HistoryTemp.plist");
    const BrowerObjList entries = BrowserScanner(services).getBrowserArr().browserArr;
    const auto safari = std::find_if(entries.cbegin(), entries.cend(),
                                     [](const BrowerObjPtr& entry) { return entry->browserKey == "Safari"; });
    ASSERT_NE(safari, entries.cend());
    // Three visits of pages it knows; the fourth names no page.
    EXPECT_EQ(categoryOf(**safari, "Browsing History")->size, "3项");
    // Nothing of the copy is left in the temporary folder.
    EXPECT_EQ(QDir(PlatformFolders::perUserTemporaryDirectory()).entryList({"browser-db-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());

    BrowserCleaner(services).cleanBrowerFiles({*safari}, {});
    EXPECT_EQ(categoryOf(**safari, "Browsing History")->size, "0 项");
    EXPECT_EQ(rows(history, "history_visits"), 0);
    EXPECT_EQ(rows(history, "history_items"), 0);
}

TEST(BrowserClean, CountsAndClearsWhatTheRealBrowserWrote)
{
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        GTEST_FAIL() << "chromium is not installed (scripts/setup installs it)";
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setAnswerType("text/html", "Set-Cookie: visit=1; Max-Age=3600\r\n");
    server.setAnswerBody("<html><body><script>localStorage.setItem('k', 'v');</script>hello</body></html>");
    ASSERT_TRUE(visit(server.baseUrl() + "/first.html"));
    ASSERT_TRUE(visit(server.baseUrl() + "/second.html"));
    ASSERT_EQ(rows(profile + "/History", "urls"), 2);
    ASSERT_GE(rows(profile + "/Cookies", "cookies"), 1);
    const int cookies = rows(profile + "/Cookies", "cookies");

    // Every kind of data is allowed when asked.
    FakeAlertPresenter alerts({0, 0, 0, 0});
    ProgramServices program(platformWith({.alerts = &alerts}));
    BrowserCleanerServices services = BrowserCleanerServices::from(program.services());
    services.historyTempPath = QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/HistoryTemp.plist");
    const QStringList before = namesIn(profile);
    const BrowerObjList entries = BrowserScanner(services).getBrowserArr().browserArr;
    EXPECT_EQ(namesIn(profile), before); // the scan wrote nothing into the profile
    EXPECT_EQ(alerts.requests().size(), 4);

    ASSERT_EQ(entries.size(), 1);
    const BrowerObj& chromium = *entries.first();
    EXPECT_EQ(chromium.name, "Chromium - Your Chromium");
    EXPECT_EQ(chromium.browserKey, "Chromium");
    EXPECT_EQ(categoryOf(chromium, "Browsing History")->size, "2项");
    EXPECT_EQ(categoryOf(chromium, "Cookies")->size, QString::asprintf("%d项", cookies));
    EXPECT_EQ(categoryOf(chromium, "Save Password")->size, "0项");
    EXPECT_NE(categoryOf(chromium, "Local Storage")->size, "0 byte");

    const BrowserCleaner::Result result = BrowserCleaner(services).cleanBrowerFiles(entries, {});
    EXPECT_EQ(result.cleanedCategories, 8);
    EXPECT_EQ(rows(profile + "/History", "urls"), 0);
    EXPECT_EQ(rows(profile + "/History", "visits"), 0);
    EXPECT_EQ(rows(profile + "/Cookies", "cookies"), 0);
    EXPECT_FALSE(QFileInfo::exists(profile + "/Local Storage"));
    EXPECT_FALSE(QFileInfo::exists(profile + "/Sessions"));
    EXPECT_TRUE(QFileInfo::exists(profile + "/Preferences"));
    EXPECT_TRUE(QFileInfo::exists(profile + "/Login Data"));

    // The browser opens the cleaned profile again and keeps nothing of the visits.
    ASSERT_TRUE(visit(server.baseUrl() + "/third.html"));
    EXPECT_EQ(rows(profile + "/History", "urls"), 1);
}
