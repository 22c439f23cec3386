/*
 * Checks a tracker that counts feature names in a JSON file and sends the totals in a web request.
 * Each logFeatureUse reads the file, adds one to a member and writes the file back, so the file is
 * the state that the readers and sendActionRequest share. The tests work in a temporary home with
 * a fake HTTP client and a fake id source, and compare the decoded counters or the recorded
 * request. Damaged content, a blocked folder, parallel calls, and links or pipes in place of the
 * file are covered as well.
 */
#include "Public/PzFeatureTracker.h"
#include "Platform/UserDefaults.h"
#include "support/FakeHttpClient.h"
#include "support/FakeUsageIdSource.h"
#include "support/HostileEntries.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class PzFeatureTrackerTest : public ::testing::Test
{
protected:
    QString counterFolder() const { return home.file(QStringLiteral("Library/Application Support/com.velmora.tracker")); }
    QString counterFile() const { return counterFolder() + QStringLiteral("/stats.json"); }

    // A file that can't be opened gives an empty array, the same as an empty file; tests that care
    // about the difference ask for existence.
    QByteArray fileBytes() const
    {
        QFile file(counterFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The counter file decoded; tests never compare JSON text, whose key order is not fixed.
    QJsonObject counters() const
    {
        const QJsonDocument document = QJsonDocument::fromJson(fileBytes());
        EXPECT_TRUE(document.isObject()) << fileBytes().constData();
        return document.object();
    }

    // Puts any bytes in place as the stored state, bypassing the tracker, and makes the folder
    // first because the tracker may not have done so.
    void writeCounterFile(const QByteArray& bytes) const
    {
        QDir().mkpath(counterFolder());
        QFile file(counterFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

    // The order of these members matters: defaults needs the path of home, and usage takes
    // references or values from http, usageIds and defaults, so it comes after them.
    TempHome home;
    UserDefaults defaults{home.file(QStringLiteral("Library/Preferences/com.velmora.Pomvex.plist"))};
    FakeHttpClient http;
    FakeUsageIdSource usageIds{std::nullopt};
    PzFeatureTracker usage{http, usageIds, defaults};
    PzFeatureTracker* tracker = &usage;
};

} // namespace

TEST_F(PzFeatureTrackerTest, FirstCountCreatesFolderAndFileAndLaterCountsAddUp)
{
    // Making the tracker may already have made the folder; the first count must cope without it.
    QDir(home.file(QStringLiteral("Library"))).removeRecursively();
    // Makes sure the removal worked; otherwise the folder check below could pass on an old folder.
    ASSERT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Library"))));

    tracker->logFeatureUse(QStringLiteral("scan_junk"));
    EXPECT_TRUE(QFileInfo(counterFolder()).isDir());
    EXPECT_EQ(counters(), object(R"({"scan_junk":1})"));

    tracker->logFeatureUse(QStringLiteral("scan_junk"));
    tracker->logFeatureUse(QStringLiteral("快捷操作"));
    EXPECT_EQ(counters(), object(R"({"scan_junk":2,"快捷操作":1})"));

    // Written in the indented form, one member per line.
    EXPECT_TRUE(fileBytes().contains("\n    \"scan_junk\": 2")) << fileBytes().constData();
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(QDir(counterFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stats.json")});
}

TEST_F(PzFeatureTrackerTest, EmptyOrNullNameChangesNothing)
{
    tracker->logFeatureUse(QString());
    tracker->logFeatureUse(QStringLiteral(""));
    EXPECT_FALSE(QFileInfo::exists(counterFile()));

    // The stored text has its own layout, so comparing bytes also shows that the file was not
    // rewritten with the same counts.
    const QByteArray stored = "{\n    \"scan_junk\": 4\n}\n";
    writeCounterFile(stored);
    tracker->logFeatureUse(QString());
    tracker->logFeatureUse(QStringLiteral(""));
    EXPECT_EQ(fileBytes(), stored);
}

TEST_F(PzFeatureTrackerTest, DamagedOrForeignFileStartsOverAndOddValuesReadAsZero)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"[1, 2, 3]", R"({"scan_junk":1})"},                     // an array, not an object
        {"not json at all", R"({"scan_junk":1})"},
        {"", R"({"scan_junk":1})"},
        {R"({"scan_junk": 3, "ver)", R"({"scan_junk":1})"},      // cut short
        {R"({"scan_junk":"7","version":3})", R"({"scan_junk":1,"version":3})"},
        {R"({"scan_junk":null})", R"({"scan_junk":1})"},
        {R"({"scan_junk":true})", R"({"scan_junk":1})"},
        {R"({"scan_junk":{"n":5}})", R"({"scan_junk":1})"},
        {R"({"scan_junk":2.7})", R"({"scan_junk":3})"},          // the whole part counts
        {R"({"scan_junk":41})", R"({"scan_junk":42})"},
    };
    // Each expected count is the stored value as the tracker reads it, plus one: 2.7 reads as 2
    // and gives 3, while the string "7" reads as 0 and gives 1. Other members such as version
    // survive, unless the whole text fails to parse.
    for (const Case& c : cases) {
        writeCounterFile(c.stored);
        tracker->logFeatureUse(QStringLiteral("scan_junk"));
        EXPECT_EQ(counters(), object(c.expected)) << "stored: " << c.stored;
    }
}

TEST_F(PzFeatureTrackerTest, ReadersGiveEmptyObjectWhenThereIsNothingToRead)
{
    EXPECT_EQ(tracker->compactTrackerJsonString(), QStringLiteral("{}"));
    EXPECT_EQ(tracker->currentTrackerJsonString(), QStringLiteral("{}"));

    writeCounterFile("not json");
    // The two readers differ here: the compact one parses the file and falls back to an empty
    // object, while the current one returns the text as stored if it is valid UTF-8.
    EXPECT_EQ(tracker->compactTrackerJsonString(), QStringLiteral("{}"));
    EXPECT_EQ(tracker->currentTrackerJsonString(), QStringLiteral("not json"));

    // The byte 0xff can't occur in UTF-8, so there is no text to hand back and even the unparsed
    // reader gives the empty object.
    writeCounterFile("{\"scan\xff\": 1}"); // not UTF-8
    EXPECT_EQ(tracker->currentTrackerJsonString(), QStringLiteral("{}"));
}

TEST_F(PzFeatureTrackerTest, CompactTextHoldsTheStoredCountsWithoutWhitespace)
{
    tracker->logFeatureUse(QStringLiteral("version"));
    tracker->logFeatureUse(QStringLiteral("app_uninstall"));
    tracker->logFeatureUse(QStringLiteral("version"));

    const QString compact = tracker->compactTrackerJsonString();
    // The whole text can be searched because neither feature name contains a space or a line
    // break.
    EXPECT_FALSE(compact.contains(QLatin1Char(' ')) || compact.contains(QLatin1Char('\n'))) << compact.toStdString();
    EXPECT_EQ(object(compact.toUtf8()), object(R"({"version":2,"app_uninstall":1})"));
    EXPECT_EQ(tracker->currentTrackerJsonString(), QString::fromUtf8(fileBytes()));
}

TEST_F(PzFeatureTrackerTest, WithoutCounterFolderEventsAreDroppedAndReportCarriesEmptyObject)
{
    // "Library" is a file, so the counter folder cannot be made.
    QDir(home.file(QStringLiteral("Library"))).removeRecursively();
    // A plain file with this name blocks the making of any folder below it, whatever rights the
    // user running the test has.
    home.writeFile(QStringLiteral("Library"), "in the way");
    ASSERT_TRUE(QFileInfo(home.file(QStringLiteral("Library"))).isFile());

    EXPECT_EQ(tracker->setupJsonFilePath(), QString());
    tracker->logFeatureUse(QStringLiteral("scan_junk"));
    EXPECT_EQ(tracker->compactTrackerJsonString(), QStringLiteral("{}"));
    EXPECT_EQ(tracker->currentTrackerJsonString(), QStringLiteral("{}"));

    usageIds.setUuid(std::nullopt);
    tracker->sendActionRequest();
    ASSERT_EQ(http.requests().size(), 1);
    // %7B%7D is "{}" in percent encoding: the request still goes out when there is neither a
    // counter folder nor a platform id.
    EXPECT_TRUE(http.requests().first().url.toEncoded().endsWith("&note=%7B%7D"));
}

TEST_F(PzFeatureTrackerTest, CountsFromManyThreadsAreAllKept)
{
    constexpr int threads = 4;
    constexpr int perThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, since the loop changes it while the workers run; each worker
        // needs its own number for its event name.
        workers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i) {
                tracker->logFeatureUse(QStringLiteral("shared_event"));
                tracker->logFeatureUse(QStringLiteral("event_") + QString::number(t));
                // A reader in between must always see a whole file.
                EXPECT_NE(tracker->compactTrackerJsonString(), QStringLiteral("{}"));
            }
        });
    }
    // Joining comes before the counters are read, so that all writes are done, and before the
    // vector is destroyed, as a joinable thread must not be.
    for (std::thread& worker : workers)
        worker.join();

    const QJsonObject result = counters();
    // 4 threads with 25 rounds make 100. Two calls that read the same old count and both wrote it
    // back plus one would lose an event and leave the sum lower.
    EXPECT_EQ(result.value(QStringLiteral("shared_event")).toInteger(), threads * perThread);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(result.value(QStringLiteral("event_") + QString::number(t)).toInteger(), perThread);
}

TEST_F(PzFeatureTrackerTest, UsageIdIsThePlatformUuidInLowerCaseWithoutDashes)
{
    {
        usageIds.setUuid(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
        EXPECT_EQ(tracker->getOrCreateUID(), QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
    }
    // The same tracker is asked again after the source changed, so the id from the first call must
    // not be kept in place of the fallback text.
    usageIds.setUuid(std::nullopt);
    EXPECT_EQ(tracker->getOrCreateUID(), QStringLiteral("unknown_mac_id"));
}

TEST_F(PzFeatureTrackerTest, UsageReportGoesToTheDefaultHostWithAThreeSecondTimeOut)
{
    usageIds.setUuid(QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"));

    tracker->logFeatureUse(QStringLiteral("scan_junk"));
    tracker->logFeatureUse(QStringLiteral("scan_junk"));
    tracker->sendActionRequest();

    ASSERT_EQ(http.requests().size(), 1);
    // The note is the compact counter text in percent encoding: %7B%22scan_junk%22%3A2%7D stands
    // for {"scan_junk":2}. Two counts go into a single request, because counting alone sends
    // nothing.
    EXPECT_EQ(http.requests().first().url.toEncoded(),
              QByteArray("https://www.velmora.com/actioninfo.php?uid=0f1e2d3c4b5a69788796a5b4c3d2e1f0"
                         "&ptype=Trellisphere&action=all&note=%7B%22scan_junk%22%3A2%7D"));
    EXPECT_EQ(http.requests().first().timeoutMs, 3000);
    // The counts stay: every report carries the totals.
    EXPECT_EQ(counters(), object(R"({"scan_junk":2})"));
}

TEST_F(PzFeatureTrackerTest, ALinkOrPipeInPlaceOfTheCounterFileIsReplacedNeverFollowed)
{
    // The linked document is itself a valid counter file. If the link were followed, the report
    // would carry 41 and the next count would write 42 into the document; the expected results are
    // {} and 1.
    const QString document = home.writeFile(QStringLiteral("Documents/Keep.json"), R"({"scan_junk": 41})");
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"link to a document", [&] { return makeLink(document, counterFile()); }},
        {"named pipe", [&] { return makeFifo(counterFile()); }},
        {"link to a device", [&] { return makeLink(QStringLiteral("/dev/zero"), counterFile()); }},
    };
    for (const Case& c : cases) {
        // Clears the regular file that the previous case left behind, so that the next link or
        // pipe can take its name.
        QDir(counterFolder()).removeRecursively();
        ASSERT_TRUE(c.make()) << c.name;

        // What the report would carry, then one click that counts.
        QString compact;
        // The time limit turns a hang into a failure: opening a pipe for reading can block until a
        // writer comes, and reading /dev/zero never reaches an end.
        ASSERT_TRUE(finishesWithin(5000, counterFile(), [&] { compact = tracker->compactTrackerJsonString(); }))
            << "reading the counters hangs: " << c.name;
        EXPECT_EQ(compact, QStringLiteral("{}")) << c.name;
        ASSERT_TRUE(finishesWithin(5000, counterFile(), [&] { tracker->logFeatureUse(QStringLiteral("scan_junk")); }))
            << "counting hangs: " << c.name;

        // entryType must report a regular file, which shows that counting replaced the entry
        // itself and did not write through it.
        EXPECT_EQ(entryType(counterFile()), S_IFREG) << c.name;
        EXPECT_EQ(counters(), object(R"({"scan_junk":1})")) << c.name;
    }
    QFile kept(document);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Checked after all cases, byte for byte: the document must come through the replacement of
    // its link unchanged.
    EXPECT_EQ(kept.readAll(), QByteArray(R"({"scan_junk": 41})"));
}
