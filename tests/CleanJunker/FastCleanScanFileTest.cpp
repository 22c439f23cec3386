#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"

#include "Platform/PrivacyProtection.h"
#include "Public/CommUti.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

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

const QString mailDownloads = QStringLiteral("Library/Containers/com.apple.mail/Data/Library/Mail Downloads");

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
        if (child->detailChildren().empty())
            leaves.insert(child->path(), child->nodeSize());
        else
            collectLeaves(*child, leaves);
    }
}

// Records the reports in the order they arrive, and whether they arrived on the main thread.
class RecordingDelegate : public FastCleanScanFileDelegate
{
public:
    QStringList events;
    QList<int> progress;
    bool offMainThread = false;

    void getProgress(int index) override
    {
        note();
        progress.append(index);
        events.append(QStringLiteral("progress %1").arg(index));
    }
    void getPath(const QString& path) override
    {
        note();
        events.append(path);
    }

private:
    void note()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
    }
};

// A scanner that asks itself to stop at the first path reported below a given folder.
class StoppingScanner : public FastCleanScanFile
{
public:
    QString stopBelow;

protected:
    void reportVisitedPath(const QString& path) override
    {
        FastCleanScanFile::reportVisitedPath(path);
        if (!stopBelow.isEmpty() && path.startsWith(stopBelow + QLatin1Char('/')))
            setBeStop(true);
    }
};

class FastCleanScanFileTest : public ::testing::Test
{
protected:
    FastCleanScanFileTest()
    {
        scanner.setDelegate(&delegate);
        scanner.setProgressSEL(&FastCleanScanFileDelegate::getProgress);
        scanner.setPathSEL(&FastCleanScanFileDelegate::getPath);
    }
    ~FastCleanScanFileTest() override
    {
        // Reports still on their way must not reach the delegate once it is gone.
        scanner.setDelegate(nullptr);
        PrivacyProtection::setOverride(std::nullopt);
    }

    // Runs the main loop until the delegate has heard count reports (they arrive in batches, a
    // moment after they were made).
    void waitForReports(qsizetype count)
    {
        QElapsedTimer timer;
        timer.start();
        while (delegate.events.size() < count && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    quint64 scanRoots(int category, const QStringList& roots)
    {
        return scanner.scanCategoryRoots(category, roots, &categoryNode);
    }
    KwTreeNode::NodeList scanAll()
    {
        const QList<int> before = delegate.progress;
        KwTreeNode::NodeList result = scanner.beginScan();
        QElapsedTimer timer;
        timer.start();
        while (delegate.progress.size() < before.size() + 6 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return result;
    }

    ApplicationJunkHome home;
    RecordingDelegate delegate;
    StoppingScanner scanner;
    KwTreeNode categoryNode;
};

TEST_F(FastCleanScanFileTest, RootsInsideAScannedRootAreNotScannedAgain)
{
    home.writeFile("a/b/f", QByteArray(10, 'f'));
    home.writeFile("ab/g", QByteArray(20, 'g'));

    const quint64 total =
        scanRoots(FindJunkerPath::SystemJunk, {home.file("a/b"), home.file("a"), home.file("ab"), home.file("a")});

    // Shortest first: "a" takes "a/b" in; "ab" is a root of its own; the repeat is dropped.
    EXPECT_EQ(titles(categoryNode), QStringList({"a", "ab"}));
    EXPECT_EQ(categoryNode.detailChildren().front()->nodeSize(), 10);
    EXPECT_EQ(total, 30u);
    EXPECT_EQ(categoryNode.children(), QStringList({home.file("a/b"), home.file("a/b/f"), home.file("ab/g")}));
}

TEST_F(FastCleanScanFileTest, AFileUnderTwoRootsShowsOnce)
{
    // "a/" is walked first and does not count "a/b" as inside it (the text differs by the "/"), so
    // both walks come upon "a/b/f": the second one must leave it out.
    home.writeFile("a/b/f", QByteArray(10, 'f'));
    home.writeFile("c/g", QByteArray(20, 'g'));

    const quint64 total = scanRoots(FindJunkerPath::SystemJunk, {home.file("a/b"), home.file("a") + "/", home.file("c")});

    EXPECT_EQ(total, 30u);
    EXPECT_EQ(titles(categoryNode), QStringList({"c", "a"}));
    EXPECT_EQ(categoryNode.children(), QStringList({home.file("c/g"), home.file("a/b"), home.file("a/b/f")}));
}

TEST_F(FastCleanScanFileTest, AFileRootIsARootNodeWithOneLeafOfTheSameName)
{
    const QString file = home.writeFile("logs/daily.out", QByteArray(3000, 'l'));

    const quint64 total = scanRoots(FindJunkerPath::SystemJunk, {file});

    ASSERT_EQ(titles(categoryNode), QStringList({"daily.out"}));
    const KwTreeNode& root = *categoryNode.detailChildren().front();
    EXPECT_EQ(root.path(), file);
    EXPECT_EQ(root.nodeSize(), 3000);
    EXPECT_EQ(root.size(), CommUti::convertVolSpace(3000));
    ASSERT_EQ(titles(root), QStringList({"daily.out"}));
    const KwTreeNode& leaf = *root.detailChildren().front();
    EXPECT_EQ(leaf.path(), file);
    EXPECT_EQ(leaf.nodeSize(), 3000);
    EXPECT_EQ(leaf.selectState(), 1);
    EXPECT_EQ(total, 3000u);
    waitForReports(1);
    EXPECT_EQ(delegate.events, QStringList({file}));
}

TEST_F(FastCleanScanFileTest, RootsWithNothingToShowAddNoNodeAndNoBytes)
{
    const QString empty = home.makeDir("empty");
    home.writeFile("target/f", "data");
    const QString link = home.file("link");
    ASSERT_TRUE(QFile::link(home.file("target"), link));
    home.writeFile("Tool.bundle/Contents/f", "data");
    const QString package = home.file("Tool.bundle");
    const QString missing = home.file("missing");

    EXPECT_EQ(scanRoots(FindJunkerPath::SystemJunk, {empty, link, package, missing}), 0u);
    EXPECT_TRUE(categoryNode.detailChildren().empty());
}

TEST_F(FastCleanScanFileTest, LeftoversOfRemovedApplicationsAreLeftToTheirCategory)
{
    home.writeFile("logs/com.gone.tool/f", "f");
    const QString leftoverFile = home.writeFile("prefs/com.gone.tool.plist", "p");
    home.writeFile("logs/kept.log", "k");
    scanner.setResidualRoots({home.file("logs/com.gone.tool"), leftoverFile});

    scanRoots(FindJunkerPath::SystemJunk, {home.file("logs"), leftoverFile});

    ASSERT_EQ(titles(categoryNode), QStringList({"logs"}));
    EXPECT_EQ(titles(*categoryNode.detailChildren().front()), QStringList({"kept.log"}));
}

TEST_F(FastCleanScanFileTest, DefaultStatesFollowTheCategory)
{
    home.writeFile("junk/f", "f");
    const QString trash = home.makeDir(".Trash");
    home.writeFile(".Trash/old", "o");
    for (const auto& [category, state] : {std::pair{FindJunkerPath::SystemJunk, 1}, {FindJunkerPath::MailAttachments, 1},
                                          {FindJunkerPath::DeveloperJunk, 0}, {FindJunkerPath::Trash, 0}}) {
        KwTreeNode node;
        const QString root = category == FindJunkerPath::Trash ? trash : home.file("junk");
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
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = scanner.beginScan();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    worker.join();
    QElapsedTimer timer;
    timer.start();
    while (delegate.progress.size() < 6 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    ASSERT_EQ(result.size(), 6u);
    QStringList names;
    for (const auto& category : result)
        names.append(category->title());
    EXPECT_EQ(names, FastCleanScanFile::getName());
    EXPECT_EQ(result[0]->subTitle(), FastCleanScanFile::subName().at(0));
    EXPECT_EQ(result[0]->image(), KwTreeNode::Image::resource("icon_system@2x.png"));
    EXPECT_EQ(result[0]->selectState(), 1);
    EXPECT_EQ(result[0]->nodeSize(), 100);
    EXPECT_EQ(result[0]->size(), CommUti::convertVolSpace(100));
    EXPECT_EQ(result[2]->nodeSize(), 200);

    EXPECT_FALSE(delegate.offMainThread);
    EXPECT_EQ(delegate.progress, QList<int>({0, 1, 2, 3, 4, 5}));
    // A category's paths are reported before the category is.
    EXPECT_LT(delegate.events.indexOf(report), delegate.events.indexOf("progress 0"));
    EXPECT_GT(delegate.events.indexOf(home.file(mailDownloads + "/attachment.pdf")),
              delegate.events.indexOf("progress 1"));
}

TEST_F(FastCleanScanFileTest, WithoutFullDiskAccessGuardedRootsAreLeftOut)
{
    home.writeFile(mailDownloads + "/attachment.pdf", QByteArray(200, 'm'));
    PrivacyProtection::setOverride(true);

    // None of the guarded folders can be listed: access is not determined.
    KwTreeNode::NodeList withoutAccess = scanAll();
    EXPECT_TRUE(withoutAccess[2]->detailChildren().empty());
    EXPECT_EQ(withoutAccess[2]->nodeSize(), 0);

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
    scanner.stopBelow = home.file(mailDownloads);
    scanner.setBeStop(true); // made before the scan: no effect

    KwTreeNode::NodeList result = scanAll();

    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0]->nodeSize(), 100);
    EXPECT_FALSE(result[1]->detailChildren().empty());
    QHash<QString, qint64> mail;
    collectLeaves(*result[2], mail);
    EXPECT_EQ(mail.size(), 1);
    for (int index = 3; index < 6; ++index) {
        EXPECT_TRUE(result[index]->detailChildren().empty()) << index;
        EXPECT_EQ(result[index]->nodeSize(), 0) << index;
    }
    EXPECT_EQ(delegate.progress, QList<int>({0, 1, 2, 3, 4, 5}));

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
                const bool overlaps = it.key() == other.key() || it.key().startsWith(other.key() + '/')
                    || other.key().startsWith(it.key() + '/');
                EXPECT_FALSE(overlaps) << it.key().toStdString() << " in " << index << " and " << other.value();
            }
            categoryOfLeaf.insert(it.key(), index);
        }
        sumOfTotals += quint64(result[index]->nodeSize());
    }
    EXPECT_EQ(titles(*result[5]), QStringList({"Telegram"}));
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
