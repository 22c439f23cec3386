// The junk cleaner page over trees made here: the overview's rows and total, the scan's progress,
// path line and full-disk-access gate, the category detail screen and the clean flow.

#include "RightView/CleanJunker/CleanJunkerViewController.h"

#include "Auth/FullDiskAccessAuthorizer.h"
#include "LeftView/ViewMan.h"
#include "Platform/FileOperations.h"
#include "Platform/PrivacyProtection.h"
#include "Platform/SystemVersion.h"
#include "Public/AppServices.h"
#include "Public/CommUti.h"
#include "Public/CustomHeaderCell.h"
#include "Public/PzFeatureTracker.h"
#include "RightView/CleanJunker/CleanJunkerListView.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TestTracker.h"
#include "support/UiEvents.h"
#include "support/JunkServices.h"
#include "support/RecordingWorkspace.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

using Role = KwTreeNode::ResidualRole;

// The parent takes ownership and the returned pointer is borrowed, good for as long as the node
// stays in its tree. Sizes and states of the ancestors are not updated: callers must pass numbers
// for group nodes that agree with the leaves they add below.
KwTreeNode* add(KwTreeNode* parent, const QString& title, qint64 size, qint32 state, const QString& path = {},
                Role role = Role::None)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setPath(path);
    node->setTitle(title);
    node->setNodeSize(size);
    // The text is derived from the number, so the two cannot disagree: 3072 gives "3.00 KB".
    node->setSize(CommUti::convertVolSpace(quint64(size)));
    node->setSelectState(state);
    node->setResidualRole(role);
    return parent->appendChild(std::move(node));
}

// Makes a root without children or a select state of its own. With size 0 and nothing added it
// stands for a category where the scan found nothing, which the overview shows as a disabled row.
std::unique_ptr<KwTreeNode> category(const QString& title, qint64 size)
{
    auto root = std::make_unique<KwTreeNode>();
    root->setTitle(title);
    root->setSubTitle(title + QStringLiteral("的说明"));
    root->setNodeSize(size);
    root->setSize(CommUti::convertVolSpace(quint64(size)));
    return root;
}

// A cleaner that runs the test's script instead of removing anything.
class ScriptedCleaner : public JunkCleaner
{
public:
    using Script = std::function<Result(const std::vector<KwTreeNode*>& categories)>;

    // The base class gets empty services, which is enough because clean() is overridden and never
    // falls back to it.
    ScriptedCleaner() : JunkCleaner(Services{}) {}
    // Called away from the test's thread: one test holds its script in a loop and lets it go from
    // the test body. Whatever a script shares with the test must therefore be atomic, or be
    // touched by one side at a time.
    Result clean(const std::vector<KwTreeNode*>& categories) override { return script(categories); }

    Script script = [](const std::vector<KwTreeNode*>&) { return Result{}; };
};

// Six categories as a scan of a small disk leaves them; the leaves are real files in the home.
//  0 system junk: Logs/{a.log 2048, b.log 1024}, selected
//  1 application junk: Alpha.app (Cache.db 4096, selected), Beta.app (b.db 8192, not selected),
//    the leftovers (zeta: 日志, 缓存; alpha-old), not selected
//  2 mail attachments: nothing found
//  3 trash: draft.txt 100, 4 developer junk: DerivedData/x.o 500, not selected
//  5 chat: 微信 {c1 1000, c2 2000}, selected
class JunkPageTest : public ::testing::Test
{
protected:
    // The body runs after the members are built, so page already exists when these overrides take
    // effect. A member that needs them during its own construction would not see them. With the
    // protection off, a scan on 10.15.7 starts without a prompt.
    JunkPageTest()
    {
        SystemVersion::setOverride(SystemVersionTriple{10, 15, 7});
        PrivacyProtection::setOverride(false);
    }

    // Both overrides are global to the program, so they are taken back here; otherwise the next
    // test would run with this fixture's system version.
    ~JunkPageTest() override
    {
        PrivacyProtection::setOverride(std::nullopt);
        SystemVersion::setOverride(std::nullopt);
    }

    // A page works with the test's scanner and cleaner and with prompt as its full-disk-access
    // prompt.
    CleanJunkerViewController::Services services(std::function<int()> prompt = [] {
        // Tests that expect no prompt use this default. The failure is recorded without ending the
        // test, and 0 is the answer of a closed prompt, so the scan goes on.
        ADD_FAILURE() << "unexpected full-disk-access prompt";
        return 0;
    })
    {
        CleanJunkerViewController::Services services;
        // The fixture's own scanner and cleaner, which outlive the page.
        services.scanner = std::shared_ptr<FastCleanScanFile>(std::shared_ptr<void>(), &scanner);
        // A shared_ptr aliasing an empty owner carries the address but no count, so it never
        // deletes the fixture's member. It does not keep the member alive either: a background
        // scan or clean must have ended before the fixture goes.
        services.cleaner = std::shared_ptr<JunkCleaner>(std::shared_ptr<void>(), &cleaner);
        services.fullDiskAccess = &junkServices.fullDiskAccess;
        services.fullDiskAccessPrompt = std::move(prompt);
        services.files = &systemFiles();
        services.workspace = &workspace;
        services.usage = &usage.tracker;
        return services;
    }

    // The file has exactly the size that its node claims, so results computed from the disk and
    // results computed from the tree can be compared.
    QString file(const QString& relative, qint64 size)
    {
        return home.writeFile(QStringLiteral("junk/") + relative, QByteArray(int(size), 'x'));
    }

    // Each call builds new nodes and points aLog at the newest a.log, so the pointer follows the
    // last trees made and is good only while they live. Group sizes and states are written out by
    // hand; whoever changes a leaf must change the numbers above it too.
    KwTreeNode::NodeList cannedTrees()
    {
        KwTreeNode::NodeList trees;
        auto system = category(QStringLiteral("系统垃圾"), 3072);
        // The folder node has a real path, unlike the other group nodes, because the open column
        // is tested on it.
        KwTreeNode* logs = add(system.get(), QStringLiteral("Logs"), 3072, 1, home.makeDir(QStringLiteral("junk/Logs")));
        aLog = add(logs, QStringLiteral("a.log"), 2048, 1, file(QStringLiteral("Logs/a.log"), 2048));
        add(logs, QStringLiteral("b.log"), 1024, 1, file(QStringLiteral("Logs/b.log"), 1024));
        trees.push_back(std::move(system));

        // The sum of all leaves below, 13588 bytes, which is shown as 13.27 KB.
        auto apps = category(QStringLiteral("应用程序垃圾"), 4096 + 8192 + 300 + 100 + 900);
        KwTreeNode* alpha = add(apps.get(), QStringLiteral("Alpha.app"), 4096, 1);
        add(alpha, QStringLiteral("Cache.db"), 4096, 1, file(QStringLiteral("Alpha/Cache.db"), 4096));
        KwTreeNode* beta = add(apps.get(), QStringLiteral("Beta.app"), 8192, 0);
        add(beta, QStringLiteral("b.db"), 8192, 0, file(QStringLiteral("Beta/b.db"), 8192));
        // The roles mark three nested levels: the section holds applications, an application holds
        // types, a type holds files. zeta is added before alpha-old and 日志 before 缓存, the reverse
        // of what the sort test expects, so that test cannot pass on insertion order.
        KwTreeNode* section = add(apps.get(), QStringLiteral("已卸载应用残留文件（疑似）"), 1300, 0, {}, Role::Section);
        KwTreeNode* zeta = add(section, QStringLiteral("zeta"), 400, 0, {}, Role::App);
        KwTreeNode* logsPart = add(zeta, QStringLiteral("日志"), 100, 0, {}, Role::Type);
        add(logsPart, QStringLiteral("z.log"), 100, 0, file(QStringLiteral("zeta/z.log"), 100));
        KwTreeNode* cachePart = add(zeta, QStringLiteral("缓存"), 300, 0, {}, Role::Type);
        add(cachePart, QStringLiteral("z.db"), 300, 0, file(QStringLiteral("zeta/z.db"), 300));
        KwTreeNode* old = add(section, QStringLiteral("alpha-old"), 900, 0, {}, Role::App);
        KwTreeNode* oldPart = add(old, QStringLiteral("缓存"), 900, 0, {}, Role::Type);
        add(oldPart, QStringLiteral("o.db"), 900, 0, file(QStringLiteral("old/o.db"), 900));
        trees.push_back(std::move(apps));

        trees.push_back(category(QStringLiteral("电子邮件附件"), 0));

        auto trash = category(QStringLiteral("废纸篓"), 100);
        add(trash.get(), QStringLiteral("draft.txt"), 100, 0, file(QStringLiteral("draft.txt"), 100));
        trees.push_back(std::move(trash));

        auto developer = category(QStringLiteral("Xcode垃圾文件"), 500);
        KwTreeNode* derived = add(developer.get(), QStringLiteral("DerivedData"), 500, 0);
        add(derived, QStringLiteral("x.o"), 500, 0, file(QStringLiteral("x.o"), 500));
        trees.push_back(std::move(developer));

        auto chat = category(QStringLiteral("社交工具垃圾"), 3000);
        KwTreeNode* wechat = add(chat.get(), QStringLiteral("微信"), 3000, 1);
        add(wechat, QStringLiteral("c1"), 1000, 1, file(QStringLiteral("c1"), 1000));
        add(wechat, QStringLiteral("c2"), 2000, 1, file(QStringLiteral("c2"), 2000));
        trees.push_back(std::move(chat));
        return trees;
    }

    // The page showing the overview of the canned trees.
    void showOverview()
    {
        // isVisible() is true only when the ancestors are shown as well, so the visibility checks
        // need the whole view on screen.
        page.getView()->show();
        // The trees must be in the page before addDetailView(), which fills the rows from them.
        page.setAllTypeArr(cannedTrees());
        page.addDetailView();
    }

    // Looked up on every call, since a new scan replaces the row widgets and a kept pointer would
    // be left behind.
    CleanJunkerListView* row(int i) { return page.allListViewArr().at(i); }
    // Borrowed from the page, which owns the trees. The checks through it see the nodes the page
    // itself changes, not copies.
    KwTreeNode* tree(int i) { return page.allTypeArr().at(size_t(i)).get(); }

    QStringList rowImages()
    {
        QStringList images;
        for (CleanJunkerListView* each : page.allListViewArr())
            images.append(each->checkBoxImage());
        return images;
    }

    // Searches the direct children of parent only, so a deeper line takes nested calls, such as
    // line("a.log", line("Logs")). The first match wins, and an unknown title gives an invalid
    // index. Look a line up again after the outline reloads instead of keeping the old index.
    QModelIndex line(const QString& title, const QModelIndex& parent = {})
    {
        JunkOutlineModel* model = page.outlineModel();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, JunkOutlineModel::NameColumn, parent);
            if (model->nodeForIndex(index)->title() == title)
                return index;
        }
        return {};
    }

    // Reads the model row by row, so the result is the order the user sees, whatever order the
    // nodes were added in.
    QStringList topLineTitles(const QModelIndex& parent = {})
    {
        QStringList titles;
        JunkOutlineModel* model = page.outlineModel();
        for (int r = 0; r < model->rowCount(parent); ++r)
            titles.append(model->nodeForIndex(model->index(r, 0, parent))->title());
        return titles;
    }

    // The order of these members matters. services() hands their addresses to page, so they must
    // be declared above it: they are then built before the page and destroyed after it.
    TempHome home;
    RecordingWorkspace workspace;
    TestTracker usage;
    JunkServices junkServices;
    FastCleanScanFile scanner{junkServices.scanner()};
    ScriptedCleaner cleaner;
    CleanJunkerViewController page{services()};
    // Null until cannedTrees() runs; the node belongs to the tree, not to the fixture.
    KwTreeNode* aLog = nullptr;
};

} // namespace

TEST_F(JunkPageTest, OverviewShowsSixRowsWithTheirFirstStatesAndTheTotal)
{
    showOverview();

    ASSERT_EQ(page.allListViewArr().size(), 6);
    EXPECT_TRUE(page.detailView()->isVisible());
    EXPECT_FALSE(page.mainView()->isVisible());
    QStringList titles;
    for (int i = 0; i < 6; ++i) {
        // Rows are stacked without gaps: row 2 starts at 57 + 146 = 203, and the last one runs
        // from 422 to 495.
        EXPECT_EQ(row(i)->geometry(), QRect(48, 57 + 73 * i, 644, 73)) << i;
        EXPECT_EQ(row(i)->tag(), i);
        titles.append(row(i)->titleLabel()->text());
    }
    EXPECT_EQ(titles, QStringList({"系统垃圾", "应用程序垃圾", "电子邮件附件", "废纸篓", "Xcode垃圾文件", "社交工具垃圾"}));
    EXPECT_EQ(row(0)->sizeLabel()->text(), "3.00 KB");
    EXPECT_EQ(row(0)->subTitleLabel()->text(), "系统垃圾的说明");

    // The chat row starts partly checked although all its leaves are selected; the empty category
    // is disabled without a detail button.
    EXPECT_EQ(rowImages(), QStringList({"checkbox-checked", "checkbox-halfchecked", "checkbox-unsel-disable",
                                        "checkbox-unsel", "checkbox-unsel", "checkbox-halfchecked"}));
    EXPECT_FALSE(row(2)->checkBox()->isEnabled());
    EXPECT_TRUE(row(2)->detailButton()->isHidden());
    EXPECT_FALSE(row(0)->detailButton()->isHidden());
    EXPECT_TRUE(row(3)->checkBox()->isEnabled());
    QList<bool> wholly;
    for (CleanJunkerListView* each : page.allListViewArr())
        wholly.append(each->bSelect());
    // The chat row counts as not wholly selected here, in line with its half-checked image, yet
    // its 3000 bytes are part of the total below.
    EXPECT_EQ(wholly, QList<bool>({true, false, false, false, false, false}));

    // 3072 (system, whole) + 4096 (application junk, selected) + 3000 (chat, selected) = 10168.
    EXPECT_EQ(page.totalSize(), 10168);
    // 10168 / 1024 is 9.929..., rounded to two decimals.
    EXPECT_EQ(shownText(page.totalSizeLabel()), "9.93 KB垃圾将被清理");
    EXPECT_TRUE(page.cleanBut()->isEnabled());
}

TEST_F(JunkPageTest, ApplicationJunkRowFollowsItsLeaves)
{
    struct Case {
        qint32 state;
        const char* image;
        bool wholly;
        qint64 total;
    };
    // Everything selected gives 3072 + 13588 + 3000 = 19660; nothing selected in application junk
    // leaves 6072 from the two other categories.
    for (const Case& c : {Case{1, "checkbox-checked", true, 3072 + 13588 + 3000},
                          Case{0, "checkbox-unsel", false, 3072 + 3000}}) {
        KwTreeNode::NodeList trees = cannedTrees();
        // The state goes to the whole subtree before the page gets the trees, so this checks the
        // row's first state rather than its answer to a click.
        JunkSelection::setChildrenSelectState(c.state, trees[1].get());
        page.setAllTypeArr(std::move(trees));
        page.addDetailView();
        EXPECT_EQ(row(1)->checkBoxImage(), c.image) << c.state;
        EXPECT_EQ(row(1)->bSelect(), c.wholly) << c.state;
        EXPECT_EQ(page.totalSize(), c.total) << c.state;
    }
}

TEST_F(JunkPageTest, AScanThatFoundNothingShowsSixDisabledRowsAndNoCleaning)
{
    KwTreeNode::NodeList trees;
    for (int i = 0; i < 6; ++i)
        trees.push_back(category(QStringLiteral("类别%1").arg(i), 0));
    page.setAllTypeArr(std::move(trees));
    page.addDetailView();

    EXPECT_EQ(rowImages(), QStringList(6, QStringLiteral("checkbox-unsel-disable")));
    // A total of zero keeps the KB form with two decimals.
    EXPECT_EQ(shownText(page.totalSizeLabel()), "0.00 KB垃圾将被清理");
    EXPECT_FALSE(page.cleanBut()->isEnabled());
}

TEST_F(JunkPageTest, OverviewCheckBoxesSelectWholeCategoriesAndRecomputeTheTotal)
{
    showOverview();
    // Unselected before the first change: from then on system junk counts only selected leaves.
    aLog->setSelectState(0);

    // All of the chat category's children are selected: its click deselects the whole category.
    click(row(5)->checkBox());
    // Row 0 turns half-checked although row 5 was clicked: the page was not told of the change to
    // a.log and picks it up while handling this click.
    EXPECT_EQ(rowImages(), QStringList({"checkbox-halfchecked", "checkbox-halfchecked", "checkbox-unsel-disable",
                                        "checkbox-unsel", "checkbox-unsel", "checkbox-unsel"}));
    // b.log and Alpha's Cache.db are what is left: 5120 bytes, or 5.00 KB.
    EXPECT_EQ(page.totalSize(), 1024 + 4096);
    EXPECT_EQ(shownText(page.totalSizeLabel()), "5.00 KB垃圾将被清理");

    // A partly selected category is wholly selected by its click.
    page.checkBoxButtonAction(1);
    // Called directly, this is the same entry point a row uses for a click on its check box.
    // Beta.app and the leftovers join in, so the category now counts with its full 13588 bytes.
    EXPECT_EQ(row(1)->checkBoxImage(), "checkbox-checked");
    EXPECT_TRUE(row(1)->bSelect());
    EXPECT_EQ(tree(1)->selectState(), 1);
    EXPECT_EQ(page.totalSize(), 1024 + 13588);

    // Whole categories on and off; nothing selected anywhere turns the clean button off.
    page.checkBoxButtonAction(1);
    // Row 1 was wholly selected and goes off. Row 0 still had only b.log selected, so its first
    // click selects the whole category and the second clears it.
    page.checkBoxButtonAction(0);
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-checked");
    page.checkBoxButtonAction(0);
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-unsel");
    EXPECT_EQ(page.totalSize(), 0);
    EXPECT_FALSE(page.cleanBut()->isEnabled());
    page.checkBoxButtonAction(3);
    EXPECT_TRUE(page.cleanBut()->isEnabled());
    // The trash holds 100 bytes, and 100 / 1024 rounds to 0.10.
    EXPECT_EQ(shownText(page.totalSizeLabel()), "0.10 KB垃圾将被清理");
}

TEST_F(JunkPageTest, ProgressGrowsBySixthsAndThePathLineKeepsAHumanPace)
{
    page.getView();
    const float width = float(page.progressView()->width());
    // The argument is the zero-based index of a category, so 0 already fills a first sixth. The
    // tolerance tells the factor 0.167 from an exact sixth: a bar 600 wide would give 100.2
    // against 100.0. The last index must fill the bar exactly, not 6 * 0.167 = 1.002 of it.
    page.getProgress(0);
    EXPECT_NEAR(page.progressView()->fValue(), 0.167f * width, 0.01f);
    page.getProgress(5);
    EXPECT_FLOAT_EQ(page.progressView()->fValue(), width);

    page.getPath("/Users/demo/Library/Caches/first");
    EXPECT_EQ(page.pathLabel()->text(), "/Users/demo/Library/Caches/first");
    // No events are processed in this loop, so an update the page has put off gets its turn only
    // in the spinUntil() below.
    for (int i = 0; i < 1000; ++i)
        page.getPath(QStringLiteral("/Users/demo/Library/Caches/%1").arg(i));
    // A burst does not repaint the line for every path...
    EXPECT_EQ(page.pathLabel()->text(), "/Users/demo/Library/Caches/first");
    // ...but the latest one is shown shortly after.
    EXPECT_TRUE(spinUntil([&] { return page.pathLabel()->text() == "/Users/demo/Library/Caches/999"; }, 1000));
}

TEST_F(JunkPageTest, ToolTipsShowPathsLiterallyEvenWhenTheyLookLikeMarkup)
{
    // Qt guesses whether a tool tip is rich text. Unescaped, this path would appear as a heading
    // with a plain ampersand, so it holds both a tag and an entity to catch either loss.
    const QString path = QStringLiteral("/x/<h1>big</h1>&amp;");

    // The scan's path line.
    page.getView();
    page.getPath(path);
    EXPECT_EQ(shownToolTip(page.pathLabel()->toolTip()), QStringLiteral("/x/<h1>big</h1>&amp;"));

    // A line of the detail outline.
    KwTreeNode::NodeList trees = cannedTrees();
    // Goes below Logs, the first child of system junk. No such file exists, which does not matter
    // because just the tool tip is read.
    add(trees[0]->detailChildren()[0].get(), QStringLiteral("big"), 10, 1, path);
    page.setAllTypeArr(std::move(trees));
    page.addDetailView();
    page.detailButtonAction(0);
    const QModelIndex big = line("big", line("Logs"));
    ASSERT_TRUE(big.isValid());
    EXPECT_EQ(shownToolTip(page.outlineModel()->data(big, Qt::ToolTipRole).toString()),
              QStringLiteral("/x/<h1>big</h1>&amp;"));
}

TEST_F(JunkPageTest, FullDiskAccessPromptGatesTheScanWhereTheSystemGuardsPrivateFolders)
{
    struct Case {
        SystemVersionTriple version;
        bool guarded;
        int answer;
        int prompts;
        bool scans;
    };
    const Case cases[] = {
        {{10, 13, 6}, true, 1, 0, true},  // before 10.14 there is no prompt
        {{10, 15, 7}, false, 1, 0, true}, // granted: no prompt
        {{10, 15, 7}, true, 1, 1, false}, // the user went to the settings: the scan ends here
        {{10, 15, 7}, true, 0, 1, true},  // closed: the scan goes on without full disk access
    };
    for (const Case& c : cases) {
        SystemVersion::setOverride(c.version);
        PrivacyProtection::setOverride(c.guarded);
        // Declared before the page, whose prompt refers to it, so the counter outlives every call.
        // The page is new in each round, so no scan state carries over between cases.
        int prompts = 0;
        CleanJunkerViewController scanPage(services([&] {
            ++prompts;
            return c.answer;
        }));
        scanPage.getView()->show();
        click(scanPage.scanBut());
        EXPECT_EQ(prompts, c.prompts);
        // Checked before any events are processed, while a started scan has had no chance to
        // report its end to the page.
        EXPECT_EQ(scanPage.isScanning(), c.scans);
        EXPECT_EQ(scanPage.mainView()->isVisible(), !c.scans);
        EXPECT_EQ(scanPage.scanBut()->isVisible(), !c.scans);
        // Lets a started scan finish before the page and the next round's overrides change under
        // it. Where no scan began, this is true at once.
        EXPECT_TRUE(spinUntil([&] { return !scanPage.isScanning(); }));
    }
}

TEST_F(JunkPageTest, NavigationMayLeaveDuringAScanAndScanningTwiceShowsTheSecondScansSixRows)
{
    auto scanPage = std::make_shared<CleanJunkerViewController>(services());
    // The view manager is one object for the whole program, so it is set up before the page is
    // added and again at the end, for the tests that follow.
    ViewMan::returnViewMan()->viewInit();
    ViewMan::returnViewMan()->addView(scanPage);
    scanPage->getView()->show();

    scanPage->beginScanFile();
    EXPECT_TRUE(scanPage->isScanning());
    EXPECT_TRUE(scanPage->scanView()->isVisible());
    // Navigation stays open during a scan; during a clean the same question is answered with
    // false.
    EXPECT_TRUE(ViewMan::returnViewMan()->checkCanClick(3));
    ASSERT_TRUE(spinUntil([&] { return !scanPage->isScanning(); }));
    ASSERT_EQ(scanPage->allListViewArr().size(), 6);
    // A QPointer turns null when its widget is destroyed, which is how the check after the second
    // scan proves that the old rows are really gone and not merely dropped from the list.
    QPointer<CleanJunkerListView> first = scanPage->allListViewArr().first();

    scanPage->backHomeButtonAction();
    EXPECT_TRUE(scanPage->mainView()->isVisible());
    EXPECT_TRUE(scanPage->scanBut()->isVisible());
    scanPage->beginScanFile();
    ASSERT_TRUE(spinUntil([&] { return !scanPage->isScanning(); }));
    EXPECT_EQ(scanPage->allListViewArr().size(), 6);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(scanPage->detailView()->findChildren<CleanJunkerListView*>().size(), 6);
    ViewMan::returnViewMan()->viewInit();
}

TEST_F(JunkPageTest, APageThatGoesWhileItScansStopsTheScan)
{
    // Enough files to keep the scan walking while the page is destroyed; with a handful it would
    // be over first.
    for (int i = 0; i < 6000; ++i)
        home.writeFile(QStringLiteral("Library/Caches/com.example.busy/%1.cache").arg(i), "x");
    auto scanPage = std::make_unique<CleanJunkerViewController>(services());
    scanPage->getView();
    scanPage->beginScanFile();
    // The scan shows its first path once it walks (past its own start); the page's end must stop
    // it then, or the program's end would wait for the whole scan.
    ASSERT_TRUE(spinUntil([&] { return !scanPage->pathLabel()->text().isEmpty() || !scanPage->isScanning(); }, 10000));
    // The wait above also ends when the scan does, so a very fast scan leads to a skip and not to
    // a failure.
    if (!scanPage->isScanning())
        GTEST_SKIP() << "the scan ended before its first path was shown: nothing to stop";
    // The page goes in the middle of the scan. The scanner belongs to the fixture, so its stop
    // flag can still be read afterwards.
    scanPage.reset();
    EXPECT_TRUE(scanner.beStop());
    // The worker still uses the scanner and the files in the home, so it has to return before the
    // fixture destroys them.
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(JunkPageTest, DetailScreenShowsTheSelectionOfTheCategory)
{
    showOverview();
    click(row(0)->detailButton());

    EXPECT_TRUE(page.subDetailView()->isVisible());
    EXPECT_FALSE(page.detailView()->isVisible());
    // The screen works on the overview's own tree, not on a copy; that is why changes made here
    // show up in the row later.
    EXPECT_EQ(page.selectTreeNode(), tree(0));
    EXPECT_EQ(page.subDetailTitleLabel()->text(), "系统垃圾");
    // Counts selected leaves: a.log and b.log make two, and the folder Logs is not an item of its
    // own.
    EXPECT_EQ(page.selectFileLabel()->text(), "已选择2项，大小：3.00 KB");
    EXPECT_EQ(page.selectAllImageName(), "checkbox-checked");
    EXPECT_EQ(page.aSelectAllState(), 1);
    QHeaderView* header = page.socialOutlineView()->header();
    EXPECT_EQ(page.selectAllButton()->parentWidget(), header);
    // Centred vertically in the header: a header 28 high puts the 16-pixel button at y 6.
    EXPECT_EQ(page.selectAllButton()->geometry(), QRect(19, (header->height() - 16) / 2, 16, 16));

    // Application junk: the category's whole size and the selected size, both 1024-based.
    page.backToDetailButtonAction();
    page.detailButtonAction(1);
    EXPECT_TRUE(page.showingApplicationJunk());
    // 13588 bytes in total, of which only Cache.db with 4096 is selected at the start.
    EXPECT_EQ(page.selectFileLabel()->text(), "共 13.27 KB · 已选 4.00 KB");
    EXPECT_EQ(page.selectAllImageName(), "checkbox-halfchecked");
}

TEST_F(JunkPageTest, LineCheckBoxesAndSelectAllChangeTheTreeAndTheOverview)
{
    showOverview();
    page.detailButtonAction(0);
    SocialOutlineView* outline = page.socialOutlineView();
    const QModelIndex logs = line("Logs");
    // A line below a folded parent has no visible rectangle, so without this the click position
    // computed below would be meaningless.
    outline->expand(logs);

    // A click in the check box of "a.log" deselects it; its parent becomes partly selected.
    const QModelIndex aLine = line("a.log", logs);
    const QRect rect = outline->visualRect(aLine.siblingAtColumn(JunkOutlineModel::CheckBoxColumn));
    CheckButtonCell::changeVlaue();
    // visualRect() is in viewport coordinates and item views take their mouse events there, so the
    // click goes to the viewport and not to the outline itself.
    click(outline->viewport(), QPoint(30, rect.top() + 20));
    EXPECT_EQ(aLog->selectState(), 0);
    // 2 stands for partly selected, beside 0 for none and 1 for all; b.log is still selected under
    // the same folder.
    EXPECT_EQ(tree(0)->detailChildren()[0]->selectState(), 2);
    EXPECT_EQ(page.selectFileLabel()->text(), "已选择1项，大小：1.00 KB");
    EXPECT_EQ(page.selectAllImageName(), "checkbox-halfchecked");
    // The unfolded line stays unfolded after the reload.
    EXPECT_TRUE(outline->isExpanded(line("Logs")));

    // Checking the partly selected folder selects it wholly.
    page.outlineCheckboxClicked(line("Logs"));
    // A partly selected line becomes wholly selected first, so it takes a second click to clear
    // it, the same rule as for the overview's rows.
    EXPECT_EQ(aLog->selectState(), 1);
    EXPECT_EQ(page.aSelectAllState(), 1);
    // A selected line is deselected with everything below it.
    page.outlineCheckboxClicked(line("Logs"));
    EXPECT_EQ(tree(0)->detailChildren()[0]->selectState(), 0);
    EXPECT_EQ(aLog->selectState(), 0);
    EXPECT_EQ(page.selectAllImageName(), "checkbox-unsel");

    // Nothing selected: select-all selects everything; all selected: it deselects everything.
    click(page.selectAllButton());
    EXPECT_EQ(page.selectFileLabel()->text(), "已选择2项，大小：3.00 KB");
    page.setAllSelectOrNoSelect();
    // An empty selection reads "0 byte" here, while the overview's total writes zero as "0.00 KB".
    EXPECT_EQ(page.selectFileLabel()->text(), "已选择0项，大小：0 byte");

    // Back on the overview the row and the total show the change.
    click(page.backToDetailButton());
    EXPECT_TRUE(page.detailView()->isVisible());
    EXPECT_EQ(page.selectTreeNode(), nullptr);
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-unsel");
    // The chat row started half-checked; on the way back the rows are worked out from their
    // leaves, and all of its leaves are selected.
    EXPECT_EQ(row(5)->checkBoxImage(), "checkbox-checked");
    // System junk now adds nothing, which leaves Cache.db and the chat files, 7096 bytes.
    EXPECT_EQ(page.totalSize(), 4096 + 3000);
}

TEST_F(JunkPageTest, ApplicationJunkSortsBySizeThenByTheClickedColumn)
{
    showOverview();
    page.detailButtonAction(1);
    auto* header = qobject_cast<CustomHeaderCell*>(page.socialOutlineView()->header());
    ASSERT_TRUE(header);

    // The starting order is largest first: 8192, 4096, then 1300 for the leftovers.
    EXPECT_EQ(page.applicationJunkSortKey(), "nodeSize");
    EXPECT_FALSE(page.applicationJunkSortAscending());
    EXPECT_EQ(topLineTitles(), QStringList({"Beta.app", "Alpha.app", "已卸载应用残留文件（疑似）"}));
    // Priority 0 marks the column that carries the sort indicator; 1 means it shows none.
    EXPECT_EQ(header->sortPriority(JunkOutlineModel::SizeColumn), 0);
    EXPECT_FALSE(header->isSortAscending(JunkOutlineModel::SizeColumn));

    // Clicks the middle of a column, using viewport positions so that it also hits when the header
    // is scrolled. The 10 is a height inside the header.
    auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        click(header->viewport(), QPoint(x, 10));
    };
    // The outline is already sorted by size, so this click turns the direction round instead of
    // choosing a new key.
    clickHeader(JunkOutlineModel::SizeColumn);
    EXPECT_TRUE(page.applicationJunkSortAscending());
    EXPECT_EQ(topLineTitles(), QStringList({"已卸载应用残留文件（疑似）", "Alpha.app", "Beta.app"}));

    // A change of column starts ascending, and the indicator moves along with it.
    clickHeader(JunkOutlineModel::NameColumn);
    EXPECT_EQ(page.applicationJunkSortKey(), "title");
    EXPECT_TRUE(page.applicationJunkSortAscending());
    EXPECT_EQ(topLineTitles(), QStringList({"Alpha.app", "Beta.app", "已卸载应用残留文件（疑似）"}));
    EXPECT_EQ(header->sortPriority(JunkOutlineModel::NameColumn), 0);
    EXPECT_EQ(header->sortPriority(JunkOutlineModel::SizeColumn), 1);

    // The leftovers keep their name order, and a removed application's parts their fixed order.
    const KwTreeNode* section = tree(1)->detailChildren()[2].get();
    // The checks below walk into this node by index, so the test stops here if the section is not
    // the last line.
    ASSERT_EQ(section->title(), "已卸载应用残留文件（疑似）");
    EXPECT_EQ(section->detailChildren()[0]->title(), "alpha-old");
    const KwTreeNode* zeta = section->detailChildren()[1].get();
    EXPECT_EQ(zeta->detailChildren()[0]->title(), "缓存");
    EXPECT_EQ(zeta->detailChildren()[1]->title(), "日志");

    // Other categories do not sort and show no indicator.
    page.backToDetailButtonAction();
    page.detailButtonAction(0);
    // The same header serves every category, so the indicator left by application junk has to be
    // gone, and a click on it must not bring one back.
    clickHeader(JunkOutlineModel::NameColumn);
    EXPECT_EQ(header->sortPriority(JunkOutlineModel::NameColumn), 1);
    EXPECT_EQ(header->sortPriority(JunkOutlineModel::SizeColumn), 1);
}

TEST_F(JunkPageTest, OpenColumnOpensFoldersAndRevealsFiles)
{
    showOverview();
    page.detailButtonAction(0);
    const QModelIndex logs = line("Logs");
    page.socialOutlineView()->expand(logs);
    page.openFinderButtonClicked(logs.siblingAtColumn(JunkOutlineModel::OpenColumn));
    page.openFinderButtonClicked(line("a.log", logs).siblingAtColumn(JunkOutlineModel::OpenColumn));

    // A folder is opened, a file is selected in its folder. Comparing the full lists also rules
    // out that either click did both.
    EXPECT_EQ(workspace.openedFiles(), QStringList({home.file("junk/Logs")}));
    EXPECT_EQ(workspace.selectedFiles(), QStringList({home.file("junk/Logs/a.log")}));
}

TEST_F(JunkPageTest, APageMadeFromTheProgramsServicesWorksThroughThemAlone)
{
    // The program's workspace is not the fixture's.
    RecordingWorkspace programWorkspace;
    // No scanner or cleaner is passed in; the trees are set by hand, so neither is run here.
    AppServices app;
    app.files = &systemFiles();
    app.workspace = &programWorkspace;
    app.usage = &usage.tracker;
    app.fullDiskAccess = &junkServices.fullDiskAccess;

    CleanJunkerViewController programPage(app);
    programPage.getView()->show();
    programPage.setAllTypeArr(cannedTrees());
    programPage.addDetailView();
    programPage.detailButtonAction(0);
    JunkOutlineModel* model = programPage.outlineModel();
    // The row index below is written out by hand, which is valid only if the single top line is
    // there.
    ASSERT_EQ(model->rowCount({}), 1);
    const QModelIndex logs = model->index(0, JunkOutlineModel::OpenColumn, {});
    ASSERT_EQ(model->nodeForIndex(logs)->title(), "Logs");
    programPage.openFinderButtonClicked(logs);

    EXPECT_EQ(programWorkspace.openedFiles(), QStringList({home.file("junk/Logs")}));
    // Had the page picked its workspace from anywhere but the services it was given, the call
    // could have ended up here.
    EXPECT_EQ(workspace.openedFiles(), QStringList());
}

TEST_F(JunkPageTest, CleaningKeepsThePageBusyUntilItsCompletionAndThenShowsWhatIsLeft)
{
    auto busyPage = std::make_shared<CleanJunkerViewController>(services());
    ViewMan::returnViewMan()->viewInit();
    ViewMan::returnViewMan()->addView(busyPage);
    busyPage->getView()->show();
    busyPage->setAllTypeArr(cannedTrees());
    busyPage->addDetailView();
    // Entering and leaving the detail screen gives the outline a category once, so the null
    // checked below means it was let go by the time the clean started.
    busyPage->detailButtonAction(0);
    busyPage->backToDetailButtonAction();

    // Written by the test's thread and read by the cleaning one, hence atomic.
    std::atomic<bool> release{false};
    std::atomic<bool> sawDetachedOutline{false};
    JunkOutlineModel* model = busyPage->outlineModel();
    cleaner.script = [&](const std::vector<KwTreeNode*>& categories) {
        // Holds the clean open so the busy state can be examined for as long as the checks need.
        while (!release)
            QThread::msleep(5);
        // What a clean of a.log does to the tree.
        KwTreeNode* logs = categories[0]->detailChildren()[0].get();
        // The tree shrinks on the cleaning thread. aLog points to the node that is removed, so the
        // rest of the test must not use it.
        logs->removeChild(logs->detailChildren()[0].get());
        return JunkCleaner::Result{2048, 0};
    };

    click(busyPage->cleanBut());
    // An outline still attached to the tree would read nodes on this thread while the clean
    // removes them on the other, so the category has to be gone before the clean touches anything.
    sawDetachedOutline = model->category() == nullptr;
    EXPECT_TRUE(sawDetachedOutline);
    EXPECT_FALSE(busyPage->isCanClick());
    EXPECT_FALSE(ViewMan::returnViewMan()->checkCanClick(3));
    EXPECT_FALSE(busyPage->backHomeButton()->isEnabled());
    EXPECT_FALSE(busyPage->cleanBut()->isEnabled());
    EXPECT_EQ(shownText(busyPage->totalSizeLabel()), "清理垃圾文件，请稍候...");
    QList<bool> loading;
    for (CleanJunkerListView* each : busyPage->allListViewArr()) {
        loading.append(each->loadingView()->isVisible());
        EXPECT_FALSE(each->checkBox()->isEnabled());
        EXPECT_FALSE(each->detailButton()->isEnabled());
    }
    // The loading view appears on the rows with something to clean, 0, 1 and 5, while the controls
    // are disabled on all six.
    EXPECT_EQ(loading, QList<bool>({true, true, false, false, false, true}));
    // Processes events while the clean is still held, to show that neither a timer nor a stray
    // event ends the busy state early.
    spinFor(100);
    EXPECT_FALSE(busyPage->isCanClick());

    release = true;
    // The completion arrives through the event loop, so the wait has to process events; the checks
    // below mean nothing before it.
    ASSERT_TRUE(spinUntil([&] { return busyPage->isCanClick(); }));
    EXPECT_TRUE(ViewMan::returnViewMan()->checkCanClick(3));
    EXPECT_TRUE(busyPage->backHomeButton()->isEnabled());
    // Going back is allowed again but cleaning is not: the trees are spent and a new scan has to
    // come first.
    EXPECT_FALSE(busyPage->cleanBut()->isEnabled());
    EXPECT_TRUE(busyPage->completedLabel()->isVisible());
    EXPECT_EQ(shownText(busyPage->totalSizeLabel()),
              "已经从您的Mac中清理2.00 KB垃圾文件，再次清理请返回首页重新扫描。");
    // Every row is disabled and shows what is left in its category.
    QStringList sizes;
    for (CleanJunkerListView* each : busyPage->allListViewArr()) {
        sizes.append(each->sizeLabel()->text());
        EXPECT_EQ(each->checkBoxImage(), "checkbox-unsel-disable");
        EXPECT_FALSE(each->checkBox()->isEnabled());
        EXPECT_TRUE(each->detailButton()->isHidden());
        EXPECT_FALSE(each->loadingView()->isVisible());
        EXPECT_FALSE(each->bSelect());
    }
    // System junk drops from 3072 to 1024 bytes. The other rows keep their sizes because the
    // script removed nothing else, even where something was selected: 500 bytes read as 0.49 KB
    // and 3000 as 2.93 KB.
    EXPECT_EQ(sizes, QStringList({"1.00 KB", "13.27 KB", "0.00 KB", "0.10 KB", "0.49 KB", "2.93 KB"}));

    click(busyPage->backHomeButton());
    EXPECT_TRUE(busyPage->mainView()->isVisible());
    EXPECT_FALSE(busyPage->completedLabel()->isVisible());
    ViewMan::returnViewMan()->viewInit();
}

TEST_F(JunkPageTest, ResultTextNamesTheFailuresWhenThereAreAny)
{
    struct Case {
        JunkCleaner::Result result;
        const char* text;
    };
    // The number of failures picks the wording, not the amount cleaned: one failure with nothing
    // removed still gets the second text.
    const Case cases[] = {
        {{5120, 0}, "已经从您的Mac中清理5.00 KB垃圾文件，再次清理请返回首页重新扫描。"},
        {{5120, 2}, "已清理5.00 KB，另有2项未能删除，请重新扫描后重试。"},
        {{0, 1}, "已清理0.00 KB，另有1项未能删除，请重新扫描后重试。"},
    };
    for (const Case& c : cases) {
        // A finished clean leaves the rows disabled, so each round starts from new trees and a new
        // overview.
        showOverview();
        // The script refers to this round's case, which holds because the loop waits for the clean
        // to end before it moves on.
        cleaner.script = [&](const std::vector<KwTreeNode*>&) { return c.result; };
        page.beginCleanFile();
        ASSERT_TRUE(spinUntil([&] { return page.isCanClick(); }));
        EXPECT_EQ(shownText(page.totalSizeLabel()), c.text);
        EXPECT_EQ(page.cleanTotalSizeValue(), c.result.cleanTotalSize);
        EXPECT_EQ(page.cleanFailedCount(), c.result.cleanFailedCount);
    }
}

TEST_F(JunkPageTest, AFailingCleanStillRestoresThePageAndReportsWhatIsGoneFromDisk)
{
    showOverview();
    // The clean removes a.log, then breaks off; b.log and the rest of the selection stay.
    cleaner.script = [&](const std::vector<KwTreeNode*>&) -> JunkCleaner::Result {
        // Removed from the disk but not from the tree, so the page can learn of it only by looking
        // at the files.
        QFile::remove(home.file("junk/Logs/a.log"));
        // No result is returned, so the page has to work out both numbers itself: selected files
        // that are gone count as cleaned, those still present as failed.
        throw std::runtime_error("out of memory");
    };
    page.beginCleanFile();

    ASSERT_TRUE(spinUntil([&] { return page.isCanClick(); }));
    EXPECT_TRUE(page.backHomeButton()->isEnabled());
    // The size of a.log alone. Files that were never selected, such as b.db, count neither as
    // cleaned nor as failed.
    EXPECT_EQ(page.cleanTotalSizeValue(), 2048);
    // Still there: b.log, Alpha's Cache.db, c1 and c2.
    EXPECT_EQ(page.cleanFailedCount(), 4);
    EXPECT_EQ(shownText(page.totalSizeLabel()), "已清理2.00 KB，另有4项未能删除，请重新扫描后重试。");
    for (CleanJunkerListView* each : page.allListViewArr())
        EXPECT_EQ(each->checkBoxImage(), "checkbox-unsel-disable");
}

TEST_F(JunkPageTest, PageGoneBeforeItsCleanEndsIsLeftAlone)
{
    // Both flags live outside the block because the script goes on using them after the page is
    // destroyed.
    std::atomic<bool> release{false};
    std::atomic<bool> treesAlive{false};
    {
        CleanJunkerViewController shortLived(services());
        shortLived.setAllTypeArr(cannedTrees());
        shortLived.addDetailView();
        cleaner.script = [&](const std::vector<KwTreeNode*>& categories) {
            while (!release)
                QThread::msleep(5);
            // The trees are still there to be walked.
            treesAlive = categories.size() == 6 && categories[0]->title() == "系统垃圾";
            return JunkCleaner::Result{};
        };
        // Starts the clean and leaves the block at once, so the page is destroyed while the script
        // still waits for release.
        shortLived.beginCleanFile();
    }
    release = true;
    // True only if the script could read all the trees after the page's end, so the running clean
    // must keep them alive itself.
    ASSERT_TRUE(spinUntil([&] { return treesAlive.load(); }, 5000));
    // Gives a late completion time to arrive; one that still reached for the destroyed page would
    // do so here, inside this test.
    spinFor(100);
}
