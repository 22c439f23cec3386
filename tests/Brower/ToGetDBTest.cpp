// The database operations against databases with the browsers' own table layouts: what each delete
// leaves, what each count answers, how the files are opened, and the access question.

#include "support/BrowserHarness.h"

#include "Platform/PlatformFolders.h"
#include "RightView/Brower/Tool/BrowserDatabase.h"
#include "RightView/Brower/Tool/ToGetDB.h"
#include "support/WorkerThread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <functional>
#include <sys/stat.h>

using namespace BrowserFixtures;

namespace {

// A file that can't be opened reads as empty and gives the digest of no data. A comparison
// therefore needs one digest taken while the file was known to exist.
QByteArray digest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(ToGetDBTest, EachDeleteEmptiesItsTablesAndNoOther)
{
    BrowserHarness harness;
    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    using Delete = std::function<bool(const QString&)>;
    // A row pairs a delete with the table counts expected after it. Counts above zero matter as
    // much as the zeros: the first history delete empties visit_source, while "opera history"
    // leaves its 2 rows, and "firefox history" clears the visits but keeps both places.
    const struct {
        const char* name;
        const char* sql;
        Delete operation;
        QList<std::pair<QString, int>> rowsLeft;
    } cases[] = {
        {"chrome history", chromeHistory, [&](const QString& p) { return db.toDeleteHistoryWith(p); },
         {{"visits", 0}, {"visit_source", 0}, {"urls", 0}, {"downloads", 2}, {"keyword_search_terms", 1}}},
        {"chrome downloads", chromeHistory, [&](const QString& p) { return db.toDeleteDownloadWith(p); },
         {{"downloads", 0}, {"downloads_url_chains", 0}, {"urls", 3}, {"visits", 4}}},
        {"chrome cookies", chromeCookies, [&](const QString& p) { return db.toDeleteGoogleCookiesWith(p); }, {{"cookies", 0}}},
        {"chrome passwords", chromeLogins, [&](const QString& p) { return db.toDeletePasswordWith(p); }, {{"logins", 0}}},
        {"qq history", chromeHistory, [&](const QString& p) { return db.qqBrowserDeleteHistoryWith(p); },
         {{"visits", 0}, {"visit_source", 0}, {"urls", 0}, {"downloads", 2}}},
        {"edge downloads", chromeHistory, [&](const QString& p) { return db.edgeDeleteDownloadWith(p); },
         {{"downloads", 0}, {"downloads_url_chains", 0}, {"urls", 3}}},
        {"edge passwords", chromeLogins, [&](const QString& p) { return db.edgeDeletePasswordWith(p); }, {{"logins", 0}}},
        {"chromium cookies", chromeCookies, [&](const QString& p) { return db.chromiumDeleteCookiesWith(p); }, {{"cookies", 0}}},
        {"opera history", chromeHistory, [&](const QString& p) { return db.operaDeleteHistoryWith(p); },
         {{"urls", 0}, {"visits", 0}, {"visit_source", 2}, {"keyword_search_terms", 1}}},
        // Opera's saved passwords are the logins of its Login Data, never the typed searches.
        {"opera passwords", chromeLogins, [&](const QString& p) { return db.operaDeletePasswordWith(p); }, {{"logins", 0}}},
        {"firefox history", firefoxPlaces, [&](const QString& p) { return db.firefoxDeleteHistoryWith(p); },
         {{"moz_historyvisits", 0}, {"moz_places", 2}, {"moz_keywords", 1}}},
        {"firefox downloads", firefoxPlaces, [&](const QString& p) { return db.firefoxDeleteDownloadWith(p); },
         {{"moz_annos", 0}, {"moz_historyvisits", 3}, {"moz_keywords", 1}}},
        {"safari history", safariHistory, [&](const QString& p) { return db.safariDeleteHistoryWith(p); },
         {{"history_items", 0}, {"history_visits", 0}}},
    };
    for (const auto& c : cases) {
        // The case name is also the file name, so a case starts from a fresh database even where
        // several share the same SQL.
        const QString path = harness.file(QStringLiteral("db/") + c.name);
        makeDatabase(path, c.sql);
        EXPECT_TRUE(c.operation(path)) << c.name;
        // Tables that a case doesn't list go unchecked, so a new guarantee about a table needs its
        // own pair in rowsLeft.
        for (const auto& [table, left] : c.rowsLeft)
            EXPECT_EQ(rows(path, table), left) << c.name << " " << table.toStdString();
    }
}

TEST(ToGetDBTest, EachCountReadsItsTable)
{
    BrowserHarness harness;
    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    const QString history = harness.file("db/History");
    const QString cookies = harness.file("db/Cookies");
    const QString logins = harness.file("db/Login Data");
    const QString places = harness.file("db/places.sqlite");
    // Saved logins are counted from a JSON file here, so this fixture is written as text and not
    // built as a database.
    const QString loginsJson = harness.home().writeFile("db/logins.json", firefoxLogins);
    makeDatabase(history, chromeHistory);
    makeDatabase(cookies, chromeCookies);
    makeDatabase(logins, chromeLogins);
    makeDatabase(places, firefoxPlaces);
    // The counts run while this array is being filled, so the databases have to be complete before
    // it. One history file answers 4 or 3 depending on whether visits or urls are counted. A
    // missing table or file gives 0, the same as an empty table.
    const struct {
        const char* name;
        int count;
        int expected;
    } cases[] = {
        {"google history (visits)", db.getGoogleHistoryItems(history), 4},
        {"google downloads", db.getGoogleDownloadItems(history), 2},
        {"google passwords", db.getGooglePasswordItems(logins), 2},
        {"google cookies", db.getGoogleCookiesItems(cookies), 3},
        {"qq history (urls)", db.getQQBrowserHistoryItems(history), 3},
        {"edge cookies", db.getEdgeCookiesItems(cookies), 3},
        {"chromium downloads", db.getChromiumDownloadItems(history), 2},
        {"opera history (urls)", db.getOperaHistoryItems(history), 3},
        {"opera passwords (logins)", db.getOperaPasswordItems(logins), 2},
        {"firefox history", db.getFirefoxHistoryItems(places), 3},
        {"firefox downloads", db.getFirefoxDownloadItmes(places), 1},
        {"firefox saved logins", db.getFirefoxPasswordItems(loginsJson), 2},
        {"missing table", db.getGoogleCookiesItems(history), 0},
        {"missing file", db.getGoogleHistoryItems(harness.file("db/none")), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.count, c.expected) << c.name;
}

TEST(ToGetDBTest, CountsOfAKindTheUserDidNotAllowAreZeroWithoutReading)
{
    BrowserHarness harness(false);
    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    const QString history = harness.file("db/History");
    makeDatabase(history, chromeHistory);
    // The refusal is stored under the key for history before the count is asked for, so there is
    // already an answer and no reason to put the question.
    harness.deleter.defaults.setObject(ToGetDB::authKeyForDataType(ToGetDB::History), false);
    // The table holds 4 visits, so this 0 comes from the refusal. A caller can't tell it from an
    // empty history.
    EXPECT_EQ(db.getGoogleHistoryItems(history), 0);
    // Download counts need no answer.
    EXPECT_EQ(db.getGoogleDownloadItems(history), 2);
    // Neither count may show an alert: one has a stored answer and the other needs none.
    EXPECT_TRUE(harness.alerts.requests().isEmpty());
}

TEST(ToGetDBTest, TheAnswersAreThoseOfTheDefaultsItWasMadeWith)
{
    // The installed defaults refuse; the program's own allow.
    BrowserHarness harness(false);
    harness.deleter.defaults.setObject(ToGetDB::authKeyForDataType(ToGetDB::History), false);
    // This is a second store with its own file, holding the opposite answer for the same key. If
    // the wrong store were consulted, the count below would be 0 instead of 4.
    UserDefaults programDefaults(harness.file("Library/Preferences/program-defaults.plist"));
    programDefaults.setObject(ToGetDB::authKeyForDataType(ToGetDB::History), true);
    ToGetDB db(programDefaults, harness.deleter.files, harness.ask());
    const QString history = harness.file("db/History");
    makeDatabase(history, chromeHistory);

    EXPECT_EQ(db.getGoogleHistoryItems(history), 4);
    // The stored yes is returned at once, as the empty alert list confirms.
    EXPECT_TRUE(db.requestUserAuthorizationIfNeededForDataType(ToGetDB::History, "History", "Google Chrome"));
    EXPECT_TRUE(harness.alerts.requests().isEmpty());
}

TEST(ToGetDBTest, DatabasesAreOpenedOnlyAsExistingFilesAndNeverWritten)
{
    BrowserHarness harness;
    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    // A missing database is neither counted nor made, by a count or a delete.
    const QString profile = harness.home().makeDir("Profile");
    EXPECT_EQ(db.getGoogleCookiesItems(profile + "/Cookies"), 0);
    // A delete reports the missing file as a failure, while a count just answers 0.
    EXPECT_FALSE(db.toDeleteGoogleCookiesWith(profile + "/Cookies"));
    EXPECT_EQ(namesIn(profile), QStringList());

    // A relative name, or one spelled as a URI, is no database.
    makeDatabase(harness.file("Cookies"), chromeCookies);
    // The current folder is moved so that the bare name really leads to a database with 3 cookies.
    // Without this the 0 below would merely mean a missing file.
    QDir::setCurrent(harness.home().path());
    EXPECT_EQ(db.getGoogleCookiesItems("Cookies"), 0);
    // SQLite would open this file if it read the name as a URI, so the 0 shows that the name isn't
    // taken that way.
    EXPECT_EQ(db.getGoogleCookiesItems("file:" + harness.file("Cookies") + "?mode=rw"), 0);

    // A link to a database is not followed, for a count or a delete.
    QFile::link(harness.file("Cookies"), profile + "/Cookies");
    EXPECT_EQ(db.getGoogleCookiesItems(profile + "/Cookies"), 0);
    EXPECT_FALSE(db.toDeleteGoogleCookiesWith(profile + "/Cookies"));
    // The database behind the link keeps its 3 rows, so the refused delete didn't reach it.
    EXPECT_EQ(rows(harness.file("Cookies"), "cookies"), 3);

    // Counting a database in write-ahead-log mode leaves its folder as it was: no "-wal" or "-shm"
    // beside it, and the file itself unchanged.
    const QString places = profile + "/places.sqlite";
    makeDatabase(places, firefoxPlaces);
    // The names are taken after the database is made and before it is counted, so files left by
    // the count are the sole possible difference.
    const QStringList before = namesIn(profile);
    // Names alone would miss a checkpoint that writes into the database file itself, hence the
    // digest.
    const QByteArray bytes = digest(places);
    EXPECT_EQ(db.getFirefoxHistoryItems(places), 3);
    EXPECT_EQ(namesIn(profile), before);
    EXPECT_EQ(digest(places), bytes);
}

TEST(ToGetDBTest, ACountLeavesADatabaseWithAHotJournalAsItWas)
{
    BrowserHarness harness;
    // A browser that stopped in the middle of a write: the database holds pages of a transaction
    // that never ended, its rollback journal what they were before. The next writer to open it
    // plays the journal back and deletes it.
    const QString live = harness.file("live/History");
    makeDatabase(live, chromeHistory);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &writer), SQLITE_OK);
    char* message = nullptr;
    // The insert carries 400 blobs of 600 bytes, 240,000 bytes in total, while the cache is
    // limited to 2 pages. SQLite has to spill changed pages into the database file before the
    // commit, which leaves the file and its journal in the half-written state wanted here.
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA cache_size=2; BEGIN; UPDATE urls SET title = 'changed'; "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO visits (url, visit_time) SELECT 1, randomblob(600) FROM n;",
                           nullptr, nullptr, &message),
              SQLITE_OK)
        << message;
    // The message is null after success, and sqlite3_free accepts that.
    sqlite3_free(message);
    const QString history = harness.file("Profile/History");
    QDir().mkpath(harness.file("Profile"));
    // Both copies are taken while the transaction is still open. The rollback further down
    // restores the live file and ends its journal, so copying later would lose the state under
    // test.
    ASSERT_TRUE(QFile::copy(live, history));
    // SQLite pairs a journal with its database by name, so the copy has to keep the "-journal"
    // suffix after the new database path.
    ASSERT_TRUE(QFile::copy(live + "-journal", history + "-journal"));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // An empty journal would not be played back, and the test would then prove nothing.
    ASSERT_GT(QFileInfo(history + "-journal").size(), 0);
    const QByteArray database = digest(history);
    const QByteArray journal = digest(history + "-journal");

    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    // The numbers returned don't matter here and are not compared. The checks that follow look at
    // what the two counts do to the files.
    db.getGoogleHistoryItems(history);
    db.getGoogleDownloadItems(history);
    // The journal must still be there under its name. Playing it back would have removed it and
    // changed the database's digest as well.
    EXPECT_EQ(namesIn(harness.file("Profile")), (QStringList{"History", "History-journal"}));
    EXPECT_EQ(digest(history), database);
    EXPECT_EQ(digest(history + "-journal"), journal);
}

TEST(ToGetDBTest, ADeleteOnADatabaseWithoutTheTablesChangesNothing)
{
    BrowserHarness harness;
    const QString cookies = harness.file("db/Cookies");
    makeDatabase(cookies, chromeCookies);
    const QByteArray bytes = digest(cookies);
    // This database has cookies but none of the history tables, so the delete fails as a whole. A
    // count on a missing table answers 0 instead.
    EXPECT_FALSE(ToGetDB(harness.deleter.defaults, harness.deleter.files, harness.ask()).toDeleteHistoryWith(cookies));
    EXPECT_EQ(digest(cookies), bytes);
    // No journal or log may stay behind from the failed attempt.
    EXPECT_EQ(namesIn(harness.file("db")), QStringList{"Cookies"});
}

TEST(ToGetDBTest, TheSafariCountSumsVisitsOfExistingItemsOnAPrivateCopy)
{
    BrowserHarness harness;
    // A temporary folder of the test's own: other tests running beside it make their copies in the
    // shared one.
    PlatformFolders::setPerUserTemporaryDirectory(harness.home().makeDir("tmp/T") + QLatin1Char('/'));
    // The folder setting is shared by the whole process. The guard clears it even when a failed
    // ASSERT leaves the test early, and it runs before the harness declared above it is destroyed.
    const auto restore = qScopeGuard([] { PlatformFolders::setPerUserTemporaryDirectory(QString()); });
    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    const QString folder = harness.home().makeDir("Library/Safari");
    const QString history = folder + "/History.db";
    makeDatabase(history, safariHistory);
    // What an interrupted run of the old scheme left beside the database: a copy and a log whose
    // frames would be replayed into a fresh copy of the same name.
    harness.home().writeFile("Library/Safari/tamsel_back_History.db", "stale");
    harness.home().writeFile("Library/Safari/tamsel_back_History.db-wal", QByteArray(4096, 'x'));
    // The stale files are already in this list, so the later comparison demands that they are left
    // in place as well as that nothing is added.
    const QStringList before = namesIn(folder);

    EXPECT_EQ(db.getSafariBrowsingHistoryItems(history), 3); // the visit of item 9 has no item
    EXPECT_EQ(namesIn(folder), before);
    // The copy was made in the temporary folder, and nothing with "browser-db" in its name may
    // remain there once the count has returned.
    EXPECT_EQ(namesIn(PlatformFolders::perUserTemporaryDirectory()).filter("browser-db"), QStringList());

    // This count answers -1 for a missing database, where the other counts answer 0. A caller that
    // adds up counts has to treat it apart.
    EXPECT_EQ(db.getSafariBrowsingHistoryItems(folder + "/Missing.db"), -1);
    EXPECT_EQ(namesIn(PlatformFolders::perUserTemporaryDirectory()).filter("browser-db"), QStringList());

    harness.deleter.defaults.setObject(ToGetDB::authKeyForDataType(ToGetDB::History), false);
    // The same file gave 3 a moment ago, so this 0 comes from the refusal, and it differs from the
    // -1 of a missing file.
    EXPECT_EQ(db.getSafariBrowsingHistoryItems(history), 0);
}

TEST(ToGetDBTest, ACopyCarriesTheDatabasesOwnLog)
{
    BrowserHarness harness;
    const QString places = harness.file("Profile/places.sqlite");
    makeDatabase(places, firefoxPlaces);
    // A writer that keeps its connection open leaves rows in the log only.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(places).constData(), &writer), SQLITE_OK);
    // Automatic checkpoints are switched off so that the two new rows stay in the log. A copy of
    // the main file alone would lack them.
    sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=0; INSERT INTO moz_historyvisits (place_id) VALUES (2), (2);", nullptr,
                 nullptr, nullptr);
    // The fixture's 3 visits and the 2 in the log make 5. The count has to run before the writer
    // closes, since closing the last connection would move the log into the main file.
    EXPECT_EQ(ToGetDB(harness.deleter.defaults, harness.deleter.files, harness.ask()).getFirefoxHistoryItems(places), 5);
    sqlite3_close(writer);
}

TEST(ToGetDBTest, ACopyIsMadeInAPrivateFolderThatGoesWithIt)
{
    BrowserHarness harness;
    const QString temporary = harness.home().makeDir("T");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    // The variable has to be set before the copy is opened, because the checks below expect the
    // copy under this folder. It holds for the whole process, so the old value is put back at the
    // end.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const QString places = harness.file("Profile/places.sqlite");
    makeDatabase(places, firefoxPlaces);
    {
        // The inner block limits the life of the copy. When the pointer goes at the closing brace,
        // the file and its folder have to go too.
        const std::unique_ptr<BrowserDatabase> copy = BrowserDatabase::openCopy(harness.deleter.files, places);
        ASSERT_TRUE(copy);
        const QFileInfo opened(copy->openedPath());
        EXPECT_EQ(opened.fileName(), "tamsel_back_places.sqlite");
        // Cutting the last part off the copy's folder leaves the temporary folder, so the copy
        // sits in a subfolder of its own rather than directly in it.
        EXPECT_EQ(opened.dir().absolutePath().section('/', 0, -2), temporary);
        struct stat folder {};
        ASSERT_EQ(::stat(QFile::encodeName(opened.dir().absolutePath()).constData(), &folder), 0);
        // The mask keeps the permission bits alone. 0700 lets the owner in and shuts out the group
        // and others.
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }
    // A count through a copy, as every clean of this browser starts with.
    EXPECT_EQ(ToGetDB(harness.deleter.defaults, harness.deleter.files, harness.ask()).getFirefoxHistoryItems(places), 3);
    // Nothing of either is left in the user's temporary folder.
    EXPECT_EQ(namesIn(temporary), QStringList());
    qputenv("TMPDIR", savedTemporary);
}

TEST(ToGetDBTest, TheQuestionTextsFollowTheKindOfData)
{
    // The number picks the wording: 0 is for passwords, 1 for history, 2 for cookies and 3 for
    // downloads.
    const std::optional<AlertRequest> cookies = ToGetDB::authorizationAlert(2, "Cookies", "Google Chrome");
    ASSERT_TRUE(cookies);
    EXPECT_EQ(cookies->messageText, "允许访问 Google Chrome Cookies？");
    EXPECT_EQ(cookies->informativeText, "本软件需要读取「Cookies」中的 Cookie 数量，用于统计可清理的 Cookie 项数。\n\n"
                                        "⚠️ 注意：此操作仅读取条目数量，不会上传、传输或泄露您的登录状态信息。");
    // The order of the buttons matters, because an answer is given as a button's position: 0
    // allows and 1 refuses.
    EXPECT_EQ(cookies->buttons, (QStringList{"允许访问", "不允许"}));

    // Empty names are replaced by defaults, a general word for the browser in the title and
    // "History" in the text.
    const std::optional<AlertRequest> history = ToGetDB::authorizationAlert(1, "", "");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->messageText, "允许访问 浏览器 浏览历史？");
    EXPECT_TRUE(history->informativeText.startsWith("本软件需要读取「History」中的浏览历史记录数量"));

    const std::optional<AlertRequest> passwords = ToGetDB::authorizationAlert(0, "Login Data", "Opera");
    ASSERT_TRUE(passwords);
    EXPECT_TRUE(passwords->informativeText.endsWith("\n\n您可以随时在系统偏好设置中撤回此授权。"));

    // A name is put in as it stands.
    EXPECT_EQ(ToGetDB::authorizationAlert(3, "", "%1 %2")->messageText, "允许访问 %1 %2 下载历史？");
    // Kind 4 has no wording, so there is no alert to show, and a request for it is refused further
    // down.
    EXPECT_FALSE(ToGetDB::authorizationAlert(4, "", ""));
}

TEST(ToGetDBTest, AnAnswerIsRememberedForItsKind)
{
    // The harness gives these answers in turn, so the first question is allowed and the second
    // refused.
    BrowserHarness harness(false, {0, 1});
    UserDefaults& defaults = harness.deleter.defaults;
    ToGetDB db(defaults, harness.deleter.files, harness.ask());

    EXPECT_TRUE(db.requestUserAuthorizationIfNeededForDataType(2, "Cookies", "Google Chrome"));
    // The key ends in the number of the kind and names no browser, which is why the yes given for
    // one browser also holds for the next.
    EXPECT_EQ(defaults.objectForKey("BrowserPrivacyAuth_2"), QVariant(true));
    EXPECT_TRUE(db.requestUserAuthorizationIfNeededForDataType(2, "Cookies", "Chromium")); // not asked again

    EXPECT_FALSE(db.requestUserAuthorizationIfNeededForDataType(0, "Login Data", "Opera"));
    // A refusal is stored as false. It has to differ from a missing value, which means that the
    // question has not been answered yet.
    EXPECT_EQ(defaults.objectForKey("BrowserPrivacyAuth_0"), QVariant(false));
    EXPECT_FALSE(db.requestUserAuthorizationIfNeededForDataType(0, "Login Data", "Opera")); // not asked again

    EXPECT_FALSE(db.requestUserAuthorizationIfNeededForDataType(4, "", ""));
    // No answer is stored for a kind that could not be asked about.
    EXPECT_FALSE(defaults.objectForKey("BrowserPrivacyAuth_4").isValid());
    // Five requests led to two alerts: two were answered from the defaults and one had no question
    // to show.
    EXPECT_EQ(harness.alerts.requests().size(), 2);

    // A reset removes the stored values instead of setting them to false, so both kinds count as
    // unanswered again.
    db.resetAllPrivacyAuthorization();
    EXPECT_FALSE(defaults.objectForKey("BrowserPrivacyAuth_0").isValid());
    EXPECT_FALSE(defaults.objectForKey("BrowserPrivacyAuth_2").isValid());
}

TEST(ToGetDBTest, AWorkerWaitsForTheQuestionOnTheMainThread)
{
    BrowserHarness harness(false, {0});
    ToGetDB db(harness.deleter.defaults, harness.deleter.files, harness.ask());
    bool allowed = false;
    // The lambda writes to a local of this test by reference, so the worker has to be finished
    // before the result is read below. Meanwhile the main thread must be able to show the alert,
    // or the worker would wait for ever.
    onWorker([&] { allowed = db.requestUserAuthorizationIfNeededForDataType(1, "History", "Safari"); });
    EXPECT_TRUE(allowed);
    // The list has a single true: one alert was shown, and it ran on the main thread although the
    // request came from the worker.
    EXPECT_EQ(harness.alerts.shownOnMainThread(), QList<bool>{true});
}
