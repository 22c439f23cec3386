// The check-box rules of the large-file tree: downward, upward, select-all, and system paths that
// no rule ever selects; and the deletion list they give.
#include "FakeFolderBatchReader.h"

#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/LagFiles/Tool/ControllerDelegate.h"
#include "RightView/LagFiles/Tool/Progress.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Item = FakeFolderBatchReader::Item;

struct RecordingDelegate : ControllerDelegate {
    int reloads = 0;
    std::pair<int, int> lastState{-1, -1};
    void reloadTreeList() override { ++reloads; }
    void changeProgressWithPoint(int, const QString&) override {}
    void changeSelectAllButtonState(int state, int count) override { lastState = {state, count}; }
};

// A scanned three-level tree:
//   /r/docs      {a.txt 30, b.txt 20}
//   /r/mixed     {m.bin 50, inner {i1 5, deep {d1 1}}}
//   /r/top.bin   10
class SelectionTest : public ::testing::Test
{
protected:
    SelectionTest()
    {
        reader.folder("/r", {{"docs", true}, {"mixed", true}, {"top.bin", false, 10}});
        reader.folder("/r/docs", {{"a.txt", false, 30}, {"b.txt", false, 20}});
        reader.folder("/r/mixed", {{"m.bin", false, 50}, {"inner", true}});
        reader.folder("/r/mixed/inner", {{"i1", false, 5}, {"deep", true}});
        reader.folder("/r/mixed/inner/deep", {{"d1", false, 1}});
        Controller::Services services;
        services.scan = EumeRoot::Services{&reader};
        controller = std::make_unique<Controller>(services);
        controller->setADelegate(&delegate);
        scanSynchronously("/r");
    }

    void scanSynchronously(const QString& path)
    {
        const std::atomic<bool> stop{false};
        controller->newScan(path)->run(stop, pause);
        controller->tree()->publish();
    }

    FileNodePtr node(const QString& path) const
    {
        std::vector<FileNodePtr> list = controller->rootNodeArr();
        FileNodePtr found;
        while (!list.empty()) {
            std::vector<FileNodePtr> next;
            for (const FileNodePtr& n : list) {
                if (n->path() == path)
                    return n;
                next.insert(next.end(), n->children().begin(), n->children().end());
            }
            list = next;
        }
        return nullptr;
    }

    QString states() const
    {
        QStringList out;
        for (const char* path : {"/r/docs", "/r/docs/a.txt", "/r/docs/b.txt", "/r/mixed", "/r/mixed/m.bin",
                                 "/r/mixed/inner", "/r/mixed/inner/i1", "/r/mixed/inner/deep",
                                 "/r/mixed/inner/deep/d1", "/r/top.bin"})
            out << QString::number(node(QString::fromUtf8(path))->state());
        return out.join(QString());
    }

    void click(const QString& path)
    {
        FileNodePtr n = node(path);
        const qint64 state = n->state() == 1 ? 0 : 1;
        n->setState(state);
        if (n->isExpand())
            controller->changeSelectWithNode(n, state);
        controller->changeFatherNodeSelectStateWithFileNode(n, state);
    }

    QStringList deletionList() const
    {
        QStringList paths;
        for (const FileNodePtr& n : Controller::deleteFilesWithDic(controller->rootNodeArr()))
            paths << n->path();
        return paths;
    }

    FakeFolderBatchReader reader;
    Progress pause;
    RecordingDelegate delegate;
    std::unique_ptr<Controller> controller;
};

} // namespace

TEST_F(SelectionTest, CheckBoxRulesOnThreeLevels)
{
    // Columns of states(): docs a b mixed m inner i1 deep d1 top. The count is what "删除" would take:
    // a checked folder is one item, a checked file inside a partly checked folder is one too.
    struct Step {
        const char* click;
        const char* expand; // a folder expanded before the click ("" none)
        const char* states;
        std::pair<int, int> selectAll;
    };
    const Step steps[] = {
        // Every file of a folder without sub-folders: the folder is checked, and the rule goes up.
        {"/r/docs/a.txt", "", "2100000000", {2, 1}},
        {"/r/docs/b.txt", "", "1110000000", {2, 1}},
        // A folder holding a sub-folder is never fully checked through its children.
        {"/r/mixed/m.bin", "", "1112100000", {2, 2}},
        {"/r/mixed/inner", "", "1112110000", {2, 3}},
        // Checking a collapsed folder reaches its children only; an expanded one reaches further.
        {"/r/mixed", "", "1111110000", {2, 2}},
        {"/r/mixed", "/r/mixed", "1110000000", {2, 1}},
        {"/r/mixed", "", "1111111100", {2, 2}},
        {"/r/top.bin", "", "1111111101", {1, 3}},
    };
    for (const Step& step : steps) {
        if (*step.expand)
            node(QString::fromUtf8(step.expand))->setIsExpand(true);
        click(QString::fromUtf8(step.click));
        EXPECT_EQ(states(), QString::fromUtf8(step.states)) << step.click;
        EXPECT_EQ(delegate.lastState, step.selectAll) << step.click;
    }
}

TEST_F(SelectionTest, SelectAllChecksTopLevelEntriesAndBelowExpandedOnes)
{
    node("/r/docs")->setIsExpand(true);
    controller->selectAllFileNode(true);
    EXPECT_EQ(states(), QStringLiteral("1111000001"));
    EXPECT_EQ(delegate.lastState, std::make_pair(1, 3));
    EXPECT_EQ(deletionList(), QStringList({"/r/mixed", "/r/docs", "/r/top.bin"}));
    controller->selectAllFileNode(false);
    EXPECT_EQ(states(), QStringLiteral("0000000000"));
    EXPECT_EQ(delegate.lastState, std::make_pair(0, 0));
    EXPECT_TRUE(deletionList().isEmpty());
}

TEST_F(SelectionTest, APartlyCheckedFolderIsEnteredAndOnlyItsCheckedContentIsListed)
{
    click("/r/mixed/inner/i1");
    click("/r/docs/b.txt");
    EXPECT_EQ(deletionList(), QStringList({"/r/mixed/inner/i1", "/r/docs/b.txt"}));
}

TEST_F(SelectionTest, NoTopLevelEntriesGiveStateZeroAndCountZero)
{
    reader.folder("/empty", {});
    scanSynchronously("/empty");
    controller->changeSelectAllButtonState();
    EXPECT_EQ(delegate.lastState, std::make_pair(0, 0));
}

TEST(SystemPathSelectionTest, NoRuleEverSelectsOrListsASystemPathOrAFolderThatHoldsOne)
{
    // /data holds the home (/data/people/me), which holds its Library: neither has a box.
    FakeFolderBatchReader reader;
    Progress pause;
    reader.folder("/", {{"usr", true}, {"private", true}, {"data", true}, {"big.iso", false, 900}});
    reader.folder("/usr", {{"bin", true}, {"notes.txt", false, 3}});
    reader.folder("/usr/bin", {{"ls", false, 100}});
    reader.folder("/private", {{"var", true}, {"mine", false, 8}});
    reader.folder("/private/var", {{"log", false, 7}});
    reader.folder("/data", {{"etc", true}, {"film", false, 40}, {"people", true}});
    reader.folder("/data/etc", {{"x", false, 1}});
    reader.folder("/data/people", {{"me", true}, {"list", false, 2}});
    reader.folder("/data/people/me", {{"Library", true}, {"Movies", true}, {"todo.txt", false, 4}});
    reader.folder("/data/people/me/Library", {{"Preferences", true}, {"prefs.plist", false, 6}});
    reader.folder("/data/people/me/Library/Preferences", {{"app.plist", false, 5}});
    reader.folder("/data/people/me/Movies", {{"clip.mov", false, 70}});
    Controller::Services services;
    services.scan = EumeRoot::Services{&reader, 0, sourceSystemFolder(QStringLiteral("/data/people/me"))};
    Controller controller(services);
    RecordingDelegate delegate;
    controller.setADelegate(&delegate);
    const std::atomic<bool> stop{false};
    controller.newScan(QStringLiteral("/"))->run(stop, pause);
    controller.tree()->publish();

    QHash<QString, FileNodePtr> nodes;
    std::function<void(const std::vector<FileNodePtr>&)> index = [&](const std::vector<FileNodePtr>& list) {
        for (const FileNodePtr& n : list) {
            nodes.insert(n->path(), n);
            index(n->children());
        }
    };
    index(controller.rootNodeArr());
    QStringList system;
    for (const FileNodePtr& n : std::as_const(nodes))
        if (n->isSystemFile())
            system << n->path();
    system.sort();
    EXPECT_EQ(system, QStringList({"/data", "/data/people", "/data/people/me", "/data/people/me/Library", "/private",
                                   "/private/var", "/usr", "/usr/bin"}));

    const auto checked = [&] {
        QStringList out;
        for (const FileNodePtr& n : std::as_const(nodes))
            if (n->state() != 0)
                out << n->path();
        out.sort();
        return out;
    };
    // Select-all with every folder expanded checks what has a box at the top, and nothing is reached
    // through a system folder; every box at the top is checked, so the header shows all.
    for (const FileNodePtr& n : std::as_const(nodes))
        n->setIsExpand(true);
    controller.selectAllFileNode(true);
    EXPECT_EQ(checked(), QStringList({"/big.iso"}));
    EXPECT_EQ(delegate.lastState, std::make_pair(1, 1));

    // Checking inside a system folder works and leaves the folders above it alone; checking a system
    // folder does nothing.
    for (const char* path : {"/data/film", "/data/people/me/Library/Preferences", "/data/people/me/Movies"}) {
        const FileNodePtr n = nodes.value(QString::fromUtf8(path));
        n->setState(1);
        controller.changeSelectWithNode(n, 1);
        controller.changeFatherNodeSelectStateWithFileNode(n, 1);
    }
    for (const char* path : {"/data", "/data/people", "/data/people/me", "/data/people/me/Library"})
        controller.changeSelectWithNode(nodes.value(QString::fromUtf8(path)), 1);
    EXPECT_EQ(checked(), QStringList({"/big.iso", "/data/film", "/data/people/me/Library/Preferences",
                                      "/data/people/me/Library/Preferences/app.plist", "/data/people/me/Movies",
                                      "/data/people/me/Movies/clip.mov"}));
    EXPECT_EQ(delegate.lastState, std::make_pair(1, 4));

    // Stale checks on the system folders (as a state left from before would be) never list them: they
    // are entered for what was checked inside them.
    for (const char* path : {"/data", "/data/people", "/data/people/me", "/data/people/me/Library", "/private"})
        nodes.value(QString::fromUtf8(path))->setState(1);
    nodes.value(QStringLiteral("/private/mine"))->setState(1);
    QStringList listed;
    for (const FileNodePtr& n : Controller::deleteFilesWithDic(controller.rootNodeArr()))
        listed << n->path();
    listed.sort();
    EXPECT_EQ(listed, QStringList({"/big.iso", "/data/film", "/data/people/me/Library/Preferences",
                                   "/data/people/me/Movies", "/private/mine"}));
}
