/*
 * Drives the junk scanner over real files laid out in a test home and checks the trees, byte
 * totals and reports that come out. Some tests hand roots straight to scanCategoryRoots through
 * scanRoots and read categoryNode; others run a whole scan with beginScan and read the returned
 * categories by their index. Reports of a whole scan pass through a sink wrapped by onMainThread
 * into a Recorder, and the main event loop delivers them, so a test has to run that loop before it
 * reads the Recorder. StoppingScanner hooks into the visit of a path to stop a scan at a known
 * place.
 */
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"

#include "Platform/PrivacyProtection.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"

#include "support/JunkServices.h"
#include "support/ApplicationJunkHome.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Relative to the test home, so the same text serves writeFile when a test lays out files and file
// when it needs the full path.
const QString mailDownloads = QStringLiteral("Library/Containers/com.apple.mail/Data/Library/Mail Downloads");

// Direct children only, in tree order, so comparing the list checks the order as well as the
// names.
QStringList titles(const KwTreeNode& node)
{
    QStringList list;
    for (const auto& child : node.detailChildren())
        list.append(child->title());
    return list;
}

// Every leaf below node with its size.
void collectLeaves(const KwTreeNode& node, QHash<QString, qint64>& leaves)
{
    for (const auto& child : node.detailChildren()) {
        // A node without children counts as a leaf, folder or not. The node passed in is not
        // itself added, so an empty category yields no leaves. The hash is keyed by path: a path
        // met twice in one tree leaves one entry, with the later size.
        if (child->detailChildren().empty())
            leaves.insert(child->path(), child->nodeSize());
        else
            collectLeaves(*child, leaves);
    }
}

// Records the reports of the scans it is the sink of, in the order they arrive, and whether they
// arrived on the main thread. Shared with the sink, so a report that comes late finds it.
struct Recorder {
    // Paths and category reports share this one list so that a test can compare their positions;
    // progress holds the category numbers alone.
    QStringList events;
    QList<int> progress;
    bool offMainThread = false;

    // The callbacks write to plain lists without a lock. That relies on onMainThread bringing the
    // calls over to the main thread, which note() checks at each report.
    static FastCleanScanFile::Sink sinkOf(const std::shared_ptr<Recorder>& recorder)
    {
        FastCleanScanFile::Sink sink;
        sink.categoryFinished = [recorder](int category) {
            recorder->note();
            recorder->progress.append(category);
            recorder->events.append(QStringLiteral("progress %1").arg(category));
        };
        sink.pathVisited = [recorder](const QString& path) {
            recorder->note();
            recorder->events.append(path);
        };
        return FastCleanScanFile::onMainThread(sink); // as the page hears its scans
    }

    void note()
    {
        // Compares with the thread the application object lives in, so a QCoreApplication must
        // exist. The flag is only ever set, which lets one stray report among many show at the
        // end.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
    }
};

// A scanner that records the paths it visits and asks itself to stop at the first one below a
// given folder.
class StoppingScanner : public FastCleanScanFile
{
public:
    explicit StoppingScanner(Services services) : FastCleanScanFile(std::move(services)) {}

    QString stopBelow;
    QStringList visited;

protected:
    void reportVisitedPath(const QString& path) override
    {
        // The base class goes first, so the path that triggers the stop is still reported like the
        // others.
        FastCleanScanFile::reportVisitedPath(path);
        visited.append(path);
        // The added slash makes the stop fire for an entry inside the folder, not for the folder
        // itself or for a sibling whose name merely starts the same. An empty stopBelow has to be
        // ruled out first, because "" plus "/" would match every absolute path.
        if (!stopBelow.isEmpty() && path.startsWith(stopBelow + QLatin1Char('/')))
            setBeStop(true);
    }
};

// Runs the main loop until recorder has heard count category reports (they arrive in batches, a
// moment after they were made).
void waitForCategories(const Recorder& recorder, qsizetype count)
{
    QElapsedTimer timer;
    timer.start();
    // Gives up after five seconds, so a missing report shows up as a failed expectation in the
    // caller and not as a test that hangs. Call it on the main thread, whose loop delivers the
    // reports.
    while (recorder.progress.size() < count && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

class FastCleanScanFileTest : public ::testing::Test
{
protected:
    // The override is static and would outlive the test, so it is taken back here; otherwise the
    // tests that run later in the same process would see it too.
    ~FastCleanScanFileTest() override { PrivacyProtection::setOverride(std::nullopt); }

    // Scans on the calling thread without beginScan and returns the total in bytes. The tree goes
    // into the fixture's categoryNode.
    quint64 scanRoots(int category, const QStringList& roots)
    {
        return scanner.scanCategoryRoots(category, roots, &categoryNode);
    }
    // A whole scan reporting to recorder, once its six category reports have arrived.
    KwTreeNode::NodeList scanAll()
    {
        // A new recorder for each scan: a second scanAll in the same test would otherwise find the
        // six reports of the first one and stop waiting at once. Reports that come late for an
        // earlier scan go to the recorder they were made for.
        recorder = std::make_shared<Recorder>();
        KwTreeNode::NodeList result = scanner.beginScan(Recorder::sinkOf(recorder)).categories;
        waitForCategories(*recorder, 6);
        return result;
    }

    // The order of these members matters: home supplies the platform for services, and services
    // supplies what the scanner is built from. They are destroyed in reverse, so the scanner goes
    // before what it uses.
    ApplicationJunkHome home;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    JunkServices services{home.platform()};
    StoppingScanner scanner{services.scanner()};
    KwTreeNode categoryNode;
};

TEST_F(FastCleanScanFileTest, RootsInsideAScannedRootAreNotScannedAgain)
{
    home.writeFile("a/b/f", QByteArray(10, 'f'));
    home.writeFile("ab/g", QByteArray(20, 'g'));

    // Walking all four roots independently would give 10 + 10 + 20 + 10 = 50 bytes. With "a/b" and
    // the repeated "a" dropped, 10 + 20 = 30 remain.
    const quint64 total =
        scanRoots(JunkCategory::SystemJunk, {home.file("a/b"), home.file("a"), home.file("ab"), home.file("a")});

    // Shortest first: "a" takes "a/b" in; "ab" is a root of its own; the repeat is dropped.
    EXPECT_EQ(titles(categoryNode), QStringList({"a", "ab"}));
    EXPECT_EQ(categoryNode.detailChildren().front()->nodeSize(), 10);
    EXPECT_EQ(total, 30u);
    // The children list holds what was found below the roots, folders such as "a/b" included, but
    // not the roots "a" and "ab" themselves.
    EXPECT_EQ(categoryNode.children(), QStringList({home.file("a/b"), home.file("a/b/f"), home.file("ab/g")}));
}

TEST_F(FastCleanScanFileTest, AFileUnderTwoRootsShowsOnce)
{
    // "a/" is walked first and does not count "a/b" as inside it (the text differs by the "/"), so
    // both walks come upon "a/b/f": the second one must leave it out.
    home.writeFile("a/b/f", QByteArray(10, 'f'));
    home.writeFile("c/g", QByteArray(20, 'g'));

    const quint64 total = scanRoots(JunkCategory::SystemJunk, {home.file("a/b"), home.file("a") + "/", home.file("c")});

    EXPECT_EQ(total, 30u);
    // The slash makes "a/" one character longer than "c", so "c" is walked first. The title is
    // still "a", and the root "a/b" adds no node because its only file has already been shown.
    EXPECT_EQ(titles(categoryNode), QStringList({"c", "a"}));
    EXPECT_EQ(categoryNode.children(), QStringList({home.file("c/g"), home.file("a/b"), home.file("a/b/f")}));
}

TEST_F(FastCleanScanFileTest, AFileRootIsARootNodeWithOneLeafOfTheSameName)
{
    const QString file = home.writeFile("logs/daily.out", QByteArray(3000, 'l'));

    const quint64 total = scanRoots(JunkCategory::SystemJunk, {file});

    ASSERT_EQ(titles(categoryNode), QStringList({"daily.out"}));
    const KwTreeNode& root = *categoryNode.detailChildren().front();
    EXPECT_EQ(root.path(), file);
    EXPECT_EQ(root.nodeSize(), 3000);
    // 3000 / 1024 = 2.93, so the text counts 1024 bytes to the KB.
    EXPECT_EQ(root.size(), "2.93 KB");
    ASSERT_EQ(titles(root), QStringList({"daily.out"}));
    const KwTreeNode& leaf = *root.detailChildren().front();
    EXPECT_EQ(leaf.path(), file);
    EXPECT_EQ(leaf.nodeSize(), 3000);
    EXPECT_EQ(leaf.selectState(), 1);
    EXPECT_EQ(total, 3000u);
    // One visit, although the file appears in the tree both as root and as leaf.
    EXPECT_EQ(scanner.visited, QStringList({file}));
}

TEST_F(FastCleanScanFileTest, RootsWithNothingToShowAddNoNodeAndNoBytes)
{
    const QString empty = home.makeDir("empty");
    home.writeFile("target/f", "data");
    const QString link = home.file("link");
    // The link's target and the package below each hold a 4-byte file, so a scan that followed the
    // link or entered the package would return more than 0.
    ASSERT_TRUE(QFile::link(home.file("target"), link));
    home.writeFile("Tool.bundle/Contents/f", "data");
    const QString package = home.file("Tool.bundle");
    const QString missing = home.file("missing");

    EXPECT_EQ(scanRoots(JunkCategory::SystemJunk, {empty, link, package, missing}), 0u);
    EXPECT_TRUE(categoryNode.detailChildren().empty());
}

TEST_F(FastCleanScanFileTest, LeftoversOfRemovedApplicationsAreLeftToTheirCategory)
{
    home.writeFile("logs/com.gone.tool/f", "f");
    const QString leftoverFile = home.writeFile("prefs/com.gone.tool.plist", "p");
    home.writeFile("logs/kept.log", "k");
    // Covers both ways a leftover can turn up: as a folder inside a scanned root, and as a file
    // that is itself handed in as a root. The first must be missing from the node of "logs", the
    // second must not get a node at all.
    scanner.setResidualRoots({home.file("logs/com.gone.tool"), leftoverFile});

    scanRoots(JunkCategory::SystemJunk, {home.file("logs"), leftoverFile});

    ASSERT_EQ(titles(categoryNode), QStringList({"logs"}));
    EXPECT_EQ(titles(*categoryNode.detailChildren().front()), QStringList({"kept.log"}));
}

TEST_F(FastCleanScanFileTest, DefaultStatesFollowTheCategory)
{
    home.writeFile("junk/f", "f");
    const QString trash = home.makeDir(".Trash");
    home.writeFile(".Trash/old", "o");
    // State 1 is selected, 0 is not. System and developer junk scan the same folder here and still
    // get different states, so the state comes from the category and not from the path.
    for (const auto& [category, state] : {std::pair{JunkCategory::SystemJunk, 1}, {JunkCategory::MailAttachments, 1},
                                          {JunkCategory::DeveloperJunk, 0}, {JunkCategory::Trash, 0}}) {
        KwTreeNode node;
        const QString root = category == JunkCategory::Trash ? trash : home.file("junk");
        scanner.scanCategoryRoots(category, {root}, &node);
        ASSERT_EQ(node.detailChildren().size(), 1u) << category;
        const KwTreeNode& rootNode = *node.detailChildren().front();
        EXPECT_EQ(rootNode.selectState(), state) << category;
        EXPECT_EQ(rootNode.detailChildren().front()->selectState(), state) << category;
    }
}

TEST_F(FastCleanScanFileTest, AScanReturnsSixCategoriesAndReportsEachOnTheMainThreadInOrder)
{
    const QString report = home.writeFile("Library/Logs/DiagnosticReports/crash.ips", QByteArray(100, 'c'));
    home.writeFile(mailDownloads + "/attachment.pdf", QByteArray(200, 'm'));

    KwTreeNode::NodeList result;
    // The worker writes result before it sets done, and the main thread reads result after join,
    // so the list itself needs no lock.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = scanner.beginScan(Recorder::sinkOf(recorder)).categories;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    worker.join();
    // The worker can finish before its last batch of reports has been delivered, so done alone is
    // not enough to read the recorder.
    waitForCategories(*recorder, 6);

    ASSERT_EQ(result.size(), 6u);
    QStringList names;
    for (const auto& category : result)
        names.append(category->title());
    // This order is what the indexes in the other tests refer to: 0 system, 1 application, 2 mail,
    // 3 trash, 4 developer, 5 chat.
    EXPECT_EQ(names, QStringList({"系统垃圾", "应用程序垃圾", "电子邮件附件", "废纸篓", "Xcode垃圾文件", "社交工具垃圾"}));
    EXPECT_EQ(result[0]->subTitle(), "删除所有系统垃圾文件、无用的临时文件/缓存/日志等。");
    EXPECT_EQ(result[5]->subTitle(), "删除QQ、微信、钉钉等社交工具的缓存文件。");
    EXPECT_EQ(result[5]->image(), KwTreeNode::Image::resource("ic_media@2x.png"));
    EXPECT_EQ(result[0]->image(), KwTreeNode::Image::resource("icon_system@2x.png"));
    EXPECT_EQ(result[0]->selectState(), 1);
    EXPECT_EQ(result[0]->nodeSize(), 100);
    // 100 / 1024 = 0.098, rounded to two places.
    EXPECT_EQ(result[0]->size(), "0.10 KB");
    EXPECT_EQ(result[2]->nodeSize(), 200);

    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(recorder->progress, QList<int>({0, 1, 2, 3, 4, 5}));
    // A category's paths are reported before the category is.
    EXPECT_LT(recorder->events.indexOf(report), recorder->events.indexOf("progress 0"));
    // The attachment belongs to category 2 and comes after the report of category 1, so the
    // categories are worked through one after the other.
    EXPECT_GT(recorder->events.indexOf(home.file(mailDownloads + "/attachment.pdf")),
              recorder->events.indexOf("progress 1"));
}

TEST_F(FastCleanScanFileTest, TwoCallersOfOneScannerEachHearTheirOwnScanOnly)
{
    const QString report = home.writeFile("Library/Logs/DiagnosticReports/crash.ips", QByteArray(100, 'c'));
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();

    std::atomic<int> done{0};
    std::thread one([&] {
        scanner.beginScan(Recorder::sinkOf(first));
        ++done;
    });
    std::thread two([&] {
        scanner.beginScan(Recorder::sinkOf(second));
        ++done;
    });
    // The main loop keeps turning while both workers scan, so it can deliver their reports as they
    // come; joining straight away would leave it idle.
    while (done < 2)
        QCoreApplication::processEvents();
    one.join();
    two.join();
    waitForCategories(*first, 6);
    waitForCategories(*second, 6);
    // Time for a report that went astray to arrive.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    for (const Recorder* recorder : {first.get(), second.get()}) {
        EXPECT_EQ(recorder->progress, QList<int>({0, 1, 2, 3, 4, 5}));
        // Each of the two scans visits the crash report once. A count of 2 would mean that a
        // recorder also heard the other caller's scan.
        EXPECT_EQ(recorder->events.count(report), 1);
    }
}

TEST_F(FastCleanScanFileTest, WithoutFullDiskAccessGuardedRootsAreLeftOut)
{
    home.writeFile(mailDownloads + "/attachment.pdf", QByteArray(200, 'm'));
    PrivacyProtection::setOverride(true);

    // None of the guarded folders can be listed: access is not determined.
    KwTreeNode::NodeList withoutAccess = scanAll();
    EXPECT_TRUE(withoutAccess[2]->detailChildren().empty());
    EXPECT_EQ(withoutAccess[2]->nodeSize(), 0);

    // One guarded folder that can be listed is enough for access to count as given. The same
    // scanner then finds the attachment, so the answer of the first scan is not carried over to
    // the second.
    home.makeDir("Library/Safari");
    KwTreeNode::NodeList withAccess = scanAll();
    EXPECT_EQ(titles(*withAccess[2]), QStringList({"Mail Downloads"}));
    EXPECT_EQ(withAccess[2]->nodeSize(), 200);
}

TEST_F(FastCleanScanFileTest, AStopDuringACategoryReturnsSixNodesAndSixReports)
{
    home.writeFile("Library/Logs/DiagnosticReports/crash.ips", QByteArray(100, 'c'));
    home.writeFile("Library/Caches/com.example.cache/cache.db", QByteArray(50, 'a'));
    home.writeFile(mailDownloads + "/one/a.pdf", "a");
    home.writeFile(mailDownloads + "/two/b.pdf", "b");
    home.writeFile(".Trash/old", "o");
    home.writeFile("Library/Caches/com.telegram.desktop/t", "t");
    // Lets the system and application categories finish and makes the stop fall inside mail, the
    // third one.
    scanner.stopBelow = home.file(mailDownloads);
    scanner.setBeStop(true); // made before the scan: no effect

    KwTreeNode::NodeList result = scanAll();

    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0]->nodeSize(), 100);
    EXPECT_FALSE(result[1]->detailChildren().empty());
    QHash<QString, qint64> mail;
    collectLeaves(*result[2], mail);
    // Mail keeps what it had taken in when the stop came: one of its two files.
    EXPECT_EQ(mail.size(), 1);
    // The trash and the Telegram cache do hold files, so the empty nodes show that these
    // categories were not scanned after the stop.
    for (int index = 3; index < 6; ++index) {
        EXPECT_TRUE(result[index]->detailChildren().empty()) << index;
        EXPECT_EQ(result[index]->nodeSize(), 0) << index;
    }
    EXPECT_EQ(recorder->progress, QList<int>({0, 1, 2, 3, 4, 5}));

    // The next scan starts afresh.
    scanner.stopBelow.clear();
    result = scanAll();
    EXPECT_EQ(titles(*result[3]), QStringList({".Trash"}));
    EXPECT_EQ(titles(*result[5]), QStringList({"Telegram"}));
}

TEST_F(FastCleanScanFileTest, NoFileIsShownOrCountedInTwoCategories)
{
    home.writeFile("Library/Logs/DiagnosticReports/crash.ips", QByteArray(100, 'c'));
    home.writeFile("Library/Caches/com.example.cache/cache.db", QByteArray(50, 'a'));
    home.writeFile("Library/Application Support/com.gone.tool/state", QByteArray(60, 'g'));
    home.writeFile(mailDownloads + "/a.pdf", QByteArray(70, 'm'));
    home.writeFile(".Trash/old", QByteArray(80, 'o'));
    home.writeFile(".gradle/caches/x.jar", QByteArray(90, 'j'));
    // The chat application's support folder would also be taken as an application cache.
    home.writeFile("Library/Application Support/Telegram Desktop/Cache/blob", QByteArray(400, 't'));
    home.writeFile("Library/Caches/com.telegram.desktop/t", QByteArray(30, 't'));

    KwTreeNode::NodeList result = scanAll();

    QHash<QString, int> categoryOfLeaf;
    quint64 sumOfTotals = 0;
    for (int index = 0; index < 6; ++index) {
        QHash<QString, qint64> leaves;
        collectLeaves(*result[index], leaves);
        for (auto it = leaves.cbegin(); it != leaves.cend(); ++it) {
            for (auto other = categoryOfLeaf.cbegin(); other != categoryOfLeaf.cend(); ++other) {
                // Two leaves clash if they are the same path or if one lies inside the other. The
                // slash keeps "/x/ab" from counting as inside "/x/a".
                const bool overlaps = it.key() == other.key() || it.key().startsWith(other.key() + '/')
                    || other.key().startsWith(it.key() + '/');
                EXPECT_FALSE(overlaps) << it.key().toStdString() << " in " << index << " and " << other.value();
            }
            // Added right after its own check, so the leaves that follow are compared with it even
            // when they belong to the same category.
            categoryOfLeaf.insert(it.key(), index);
        }
        sumOfTotals += quint64(result[index]->nodeSize());
    }
    EXPECT_EQ(titles(*result[5]), QStringList({"Telegram"}));
    // 400 bytes from the support folder plus 30 from the cache folder, with both places gathered
    // under the one Telegram node.
    EXPECT_EQ(result[5]->nodeSize(), 430);
    EXPECT_TRUE(categoryOfLeaf.contains(home.file("Library/Application Support/com.gone.tool/state")));
    // Every category counts what it shows; the leftover by the space it takes on disk.
    EXPECT_EQ(sumOfTotals, 100u + 50 + quint64(result[1]->nodeSize() - 50) + 70 + 80 + 90 + 430);
    EXPECT_EQ(result[0]->nodeSize(), 100);
    EXPECT_EQ(result[2]->nodeSize(), 70);
    EXPECT_EQ(result[3]->nodeSize(), 80);
    EXPECT_EQ(result[4]->nodeSize(), 90);
}

} // namespace
