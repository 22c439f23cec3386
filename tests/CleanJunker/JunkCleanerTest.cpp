/*
 * Cleans hand-built trees whose leaves mostly stand for real files in a test home, then checks the
 * disk, the tree, the counts and the log against each other. The helpers add, folderNode and
 * fileNode build the tree; the cleaner removes the selected leaves from disk, takes them out of
 * the tree along with emptied folder nodes, and sums the sizes anew. A log sink set by the fixture
 * collects the lines and can throw, which breaks a clean off in the middle. Select states are 1
 * for selected, 0 for not selected and 2 for mixed.
 */
#include "RightView/CleanJunker/Tool/JunkCleaner.h"

#include "Platform/Log.h"
#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/TestPrivileges.h"
#include "support/WorkerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace {

// The parent owns the new node. The returned pointer is good only while the node stays in the
// tree, so do not use it after a clean that prunes the node. Path and size are taken as given and
// need not match the disk, which some tests rely on.
KwTreeNode* add(KwTreeNode* parent, const QString& title, const QString& path = {}, qint64 bytes = 0,
                qint32 state = 1)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setPath(path);
    node->setTitle(title);
    node->setNodeSize(bytes);
    node->setSelectState(state);
    return parent->appendChild(std::move(node));
}

QStringList titles(const KwTreeNode* node)
{
    QStringList list;
    for (const auto& child : node->detailChildren())
        list.append(child->title());
    return list;
}

class JunkCleanerTest : public ::testing::Test
{
protected:
    JunkCleanerTest()
    {
        // The sink is global and captures the fixture, so the destructor has to take it out before
        // the members it writes to are gone.
        setLogSink([this](const QString& line) {
            logLines.append(line);
            if (line.startsWith("[清理]"))
                cleanLines.append(line);
            if (throwOnCleanLine && line.startsWith("[清理]")) {
                // Read before the throw, while the clean is still under way; once the exception
                // has left clean, the session is expected to be closed.
                sessionOpenAtThrow = deleterInside(deleter).cleanupAuthorizationSessionActive();
                throw std::runtime_error("log failed");
            }
        });
    }
    ~JunkCleanerTest() override
    {
        setLogSink({});
        // A file with the immutable flag cannot be deleted, so the flag must come off before the
        // test home is removed.
        for (const QString& path : std::as_const(locked))
            setImmutable(path, false);
    }

    // A file the removal cannot delete, not even as root.
    QString lockedFile(const QString& relative)
    {
        const QString path = home.writeFile(relative, "locked");
        EXPECT_TRUE(setImmutable(path, true)) << "chattr +i must work on the test file system";
        // Remembered so that the destructor can unlock it, whatever the test does in between.
        locked.append(path);
        return path;
    }

    // A category of files under ~/Library/Caches, each a leaf under a folder node of its folder.
    KwTreeNode* folderNode(KwTreeNode* parent, const QString& relative)
    {
        // Makes a tree node only. The folder on disk comes about when a file is written below it,
        // and the node's size stays 0 until sizes are summed. The title is the last part of the
        // path: "Library/Caches/com.a" gives "com.a".
        return add(parent, relative.section('/', -1), home.file(relative));
    }
    KwTreeNode* fileNode(KwTreeNode* parent, const QString& relative, const QByteArray& bytes, qint32 state = 1)
    {
        const QString path = home.writeFile(relative, bytes);
        // The node gets the real byte count of the file, so the totals expected of a clean can be
        // added up from the contents written here.
        return add(parent, relative.section('/', -1), path, bytes.size(), state);
    }

    DeleterHarness harness;
    TempHome& home = harness.home;
    FakeAlertPresenter alerts;
    // Must come before remover and cleaner, which hold its bare pointer. Both use this one
    // deleter, so the session a test asks about is the one the clean used.
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    std::shared_ptr<FastCleanFileNode> remover = std::make_shared<FastCleanFileNode>(deleter.get(), &harness.volumes);
    JunkCleaner cleaner{{remover, deleter.get(), &harness.volumes}};
    QStringList logLines;   // everything logged
    QStringList cleanLines; // the clean's own lines
    QStringList locked;
    bool throwOnCleanLine = false;
    bool sessionOpenAtThrow = false;
};

TEST_F(JunkCleanerTest, RemovesTheSelectedLeavesAndPrunesWhatBecameEmpty)
{
    KwTreeNode category;
    category.setTitle("系统垃圾");
    // As a scan builds it: the category's top-level entry is the folder it scanned.
    KwTreeNode* caches = folderNode(&category, "Library/Caches");
    KwTreeNode* a = folderNode(caches, "Library/Caches/com.a");
    fileNode(a, "Library/Caches/com.a/one", QByteArray(10, 'x'));
    KwTreeNode* sub = folderNode(a, "Library/Caches/com.a/sub");
    fileNode(sub, "Library/Caches/com.a/sub/two", QByteArray(20, 'x'));
    // State 0: this file has to survive, and it keeps com.a in the tree and on disk.
    fileNode(a, "Library/Caches/com.a/keep", QByteArray(5, 'x'), 0);
    // A folder that also holds a file the scan did not take in.
    KwTreeNode* b = folderNode(caches, "Library/Caches/com.b");
    fileNode(b, "Library/Caches/com.b/only", QByteArray(7, 'x'));
    const QString unscanned = home.writeFile("Library/Caches/com.b/unscanned", "not shown");
    // A chain of folders that the clean empties up to the category's top-level entry, which stays.
    KwTreeNode* c = folderNode(caches, "Library/Caches/com.c");
    KwTreeNode* deep = folderNode(c, "Library/Caches/com.c/deep");
    fileNode(folderNode(deep, "Library/Caches/com.c/deep/deeper"), "Library/Caches/com.c/deep/deeper/f", "abc");
    // Selected, but with nothing on disk to remove.
    add(&category, "no path", QString(), 1000);
    // Selected, but gone since the scan (or with another category's folder): out of the tree, and
    // not counted as cleaned by this clean.
    add(&category, "gone", home.file("Library/Caches/gone"), 50);
    // A second category in which nothing is selected.
    KwTreeNode untouched;
    untouched.setTitle("邮件附件");
    // Its select state is 0, so the file must stay even though its category is handed to the
    // clean.
    const QString mail = home.writeFile("Library/Mail Downloads/a.pdf", "pdf");
    add(&untouched, "a.pdf", mail, 3, 0);

    JunkCleaner::Result result;
    // Runs the clean away from the main thread, while most tests here call it directly.
    onWorker([&] { result = cleaner.clean({&category, &untouched}); });

    // The entry without a path (1000) and the one that was already gone (50) add nothing, and
    // neither counts as a failure.
    EXPECT_EQ(result.cleanTotalSize, 40) << "10 + 20 + 7 + 3 bytes";
    EXPECT_EQ(result.cleanFailedCount, 0);
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
    EXPECT_FALSE(deleterInside(deleter).cleanupAuthorizationSessionActive());

    // On disk: the selected files are gone, with the folders they left empty.
    EXPECT_FALSE(exists(home.file("Library/Caches/com.a/one")));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.a/sub")));
    EXPECT_TRUE(exists(home.file("Library/Caches/com.a/keep")));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.b/only")));
    EXPECT_TRUE(exists(unscanned));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.c")));
    EXPECT_TRUE(exists(home.file("Library/Caches")));
    EXPECT_TRUE(exists(mail));

    // In the tree: the emptied folders are out (com.b too, though its folder stays), the rest in.
    EXPECT_EQ(titles(&category), (QStringList{"Caches", "no path"}));
    // com.b leaves the tree because its only shown file is gone, though its folder stays on disk
    // for the unscanned one. Tree and disk are pruned by different rules.
    EXPECT_EQ(titles(caches), QStringList{"com.a"});
    EXPECT_EQ(titles(a), QStringList{"keep"});
    // The unselected "keep" beside selected entries makes com.a mixed, and that state is passed up
    // to the category.
    EXPECT_EQ(category.selectState(), 2) << "the states were recomputed before the clean";
    EXPECT_EQ(titles(&untouched), QStringList{"a.pdf"});

    // Sizes: what is left, with the texts of the new sums.
    EXPECT_EQ(a->nodeSize(), 5);
    // 5 / 1024 is 0.005, which shows as 0.00.
    EXPECT_EQ(a->size(), "0.00 KB");
    // 5 for "keep" plus 1000 for the entry without a path, which stays in the tree and goes on
    // counting. 1005 / 1024 gives the 0.98 KB below.
    EXPECT_EQ(category.nodeSize(), 1005);
    EXPECT_EQ(category.size(), "0.98 KB");
}

TEST_F(JunkCleanerTest, AnEmptiedTopLevelFolderStaysOnDiskAndLeavesTheTree)
{
    KwTreeNode category;
    category.setTitle("系统垃圾");
    // Being a direct child of the category makes this the scanned folder. The "app" folder one
    // level down is an ordinary one and is deleted once it is empty.
    KwTreeNode* logs = folderNode(&category, "Library/Logs");
    fileNode(folderNode(logs, "Library/Logs/app"), "Library/Logs/app/a.log", "log");

    const JunkCleaner::Result result = cleaner.clean({&category});

    EXPECT_EQ(result.cleanTotalSize, 3);
    EXPECT_FALSE(exists(home.file("Library/Logs/app")));
    EXPECT_TRUE(exists(home.file("Library/Logs"))) << "the scanned folder itself is kept";
    EXPECT_TRUE(category.detailChildren().empty());
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
}

TEST_F(JunkCleanerTest, EmptyingTheTrashKeepsTheTrashFolders)
{
    const QString trash = home.makeDir(".Trash");
    const QString cloudTrash = home.makeDir("Library/Mobile Documents/.Trash");
    KwTreeNode category;
    category.setTitle("废纸篓");
    KwTreeNode* trashNode = add(&category, ".Trash", trash);
    fileNode(trashNode, ".Trash/old.txt", "old");
    // This folder is added as a leaf without children, so it is removed as a whole with the file
    // inside and counts the 5 bytes of its node.
    const QString folder = home.writeFile(".Trash/Old Folder/inside", "12345");
    add(trashNode, "Old Folder", home.file(".Trash/Old Folder"), 5);
    // Both trash nodes carry the same title, so only their paths tell them apart.
    KwTreeNode* cloudNode = add(&category, ".Trash", cloudTrash);
    fileNode(cloudNode, "Library/Mobile Documents/.Trash/cloud.txt", "c");

    const JunkCleaner::Result result = cleaner.clean({&category});

    // 3 for old.txt, 5 for the folder and 1 for cloud.txt.
    EXPECT_EQ(result.cleanTotalSize, 9);
    EXPECT_EQ(result.cleanFailedCount, 0);
    EXPECT_FALSE(exists(home.file(".Trash/old.txt")));
    EXPECT_FALSE(exists(home.file(".Trash/Old Folder")));
    EXPECT_FALSE(exists(home.file("Library/Mobile Documents/.Trash/cloud.txt")));
    EXPECT_TRUE(exists(trash));
    EXPECT_TRUE(exists(cloudTrash));
    EXPECT_TRUE(category.detailChildren().empty()) << "the emptied trash folders leave the tree";
    EXPECT_EQ(category.nodeSize(), 0);
    EXPECT_TRUE(logLines.isEmpty()) << "the trash folders are not even tried: " << logLines.join('\n').toStdString();
}

TEST_F(JunkCleanerTest, AFailedLeafStaysSelectedAndIsCountedAndLogged)
{
    KwTreeNode system;
    system.setTitle("系统垃圾");
    KwTreeNode* folder = folderNode(&system, "Library/Caches/com.a");
    fileNode(folder, "Library/Caches/com.a/one", "1");
    // Placed between two files that can be deleted, to show that the clean goes on after a
    // failure, both within the category and into the next one.
    const QString stuck = lockedFile("Library/Caches/com.a/stuck");
    KwTreeNode* stuckNode = add(folder, "stuck", stuck, 6);
    fileNode(folder, "Library/Caches/com.a/two", "22");
    KwTreeNode developer;
    developer.setTitle("开发垃圾");
    fileNode(&developer, ".gradle/caches/x", "333");

    const JunkCleaner::Result result = cleaner.clean({&system, &developer});

    EXPECT_EQ(result.cleanTotalSize, 6) << "1 + 2 + 3 bytes; the stuck file counts nothing";
    EXPECT_EQ(result.cleanFailedCount, 1);
    EXPECT_TRUE(exists(stuck));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.a/one")));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.a/two")));
    EXPECT_FALSE(exists(home.file(".gradle/caches/x")));
    // The folder node stays because it still holds the stuck file, and the category's size drops
    // to that file's 6 bytes.
    ASSERT_EQ(titles(&system), QStringList{"com.a"});
    EXPECT_EQ(titles(folder), QStringList{"stuck"});
    // Still selected, so another clean of the same tree would try it again.
    EXPECT_EQ(stuckNode->selectState(), 1);
    EXPECT_EQ(system.nodeSize(), 6);
    EXPECT_EQ(cleanLines, (QStringList{"[清理] 删除失败(系统垃圾): " + stuck, "[清理] 系统垃圾: 共 3 项，成功 2，失败 1"}))
        << "one line per failure and one summary, only for the category that had failures";
}

TEST_F(JunkCleanerTest, TheSessionIsClosedWhenTheCleanThrows)
{
    KwTreeNode category;
    category.setTitle("系统垃圾");
    add(&category, "stuck", lockedFile("Library/Caches/stuck"), 6);
    // The locked file makes the clean write a failure line, and the sink throws on it. Without a
    // failure no clean line would be written and nothing would throw.
    throwOnCleanLine = true;

    EXPECT_THROW(cleaner.clean({&category}), std::runtime_error);
    // Shows that a session was open when the exception started; otherwise the check after it would
    // pass without a session ever having been opened.
    EXPECT_TRUE(sessionOpenAtThrow);
    EXPECT_FALSE(deleterInside(deleter).cleanupAuthorizationSessionActive());
}

// A cleaner whose clean breaks off once the first category is cleaned, its removed leaves out of
// its tree.
class BreaksOffAfterTheFirstCategory : public JunkCleaner
{
public:
    using JunkCleaner::JunkCleaner;
    // Stands in for the clean that runClean calls. It needs at least one category, since front()
    // of an empty vector is undefined.
    Result clean(const std::vector<KwTreeNode*>& categories) override
    {
        JunkCleaner::clean({categories.front()});
        throw std::runtime_error("disk full");
    }
};

TEST_F(JunkCleanerTest, ACleanThatBreaksOffIsReadFromTheDiskForEveryLeafChosenAtItsStart)
{
    KwTreeNode system;
    system.setTitle("系统垃圾");
    KwTreeNode* folder = folderNode(&system, "Library/Caches/com.a");
    fileNode(folder, "Library/Caches/com.a/one", "1");
    fileNode(folder, "Library/Caches/com.a/two", "22");
    KwTreeNode developer;
    developer.setTitle("开发垃圾");
    const QString left = home.writeFile(".gradle/caches/x", "333");
    add(&developer, "x", left, 3);
    // Unselected and still on disk at the end. It must not count as a failure, so only leaves
    // chosen at the start are looked up.
    add(&developer, "not chosen", home.writeFile(".gradle/caches/y", "4444"), 4, 0);
    BreaksOffAfterTheFirstCategory breaking({remover, deleter.get(), &harness.volumes});

    // The exception does not come through runClean; it is logged, and the result is worked out by
    // checking which chosen files still exist. The chosen leaves must be noted beforehand, because
    // one and two are no longer in the tree when the clean breaks off.
    const JunkCleaner::Result result = breaking.runClean({&system, &developer}, harness.files);

    EXPECT_TRUE(system.detailChildren().empty()) << "the first category was cleaned and pruned";
    EXPECT_EQ(result.cleanTotalSize, 3) << "one and two are gone";
    EXPECT_EQ(result.cleanFailedCount, 1) << "x is still there";
    EXPECT_TRUE(exists(left));
    EXPECT_EQ(cleanLines, QStringList{"[清理] 清理中断: disk full"});
    EXPECT_FALSE(deleterInside(deleter).cleanupAuthorizationSessionActive());
}

// Inner nodes get the text of their new sum in their category's style; leaves keep their own.
TEST(JunkCleanerSizeTest, RecomputedSizesKeepTheLeftoverStyle)
{
    struct Row {
        KwTreeNode::ResidualRole role;
        qint64 first, second;
        QString text;
    };
    using Role = KwTreeNode::ResidualRole;
    // Ordinary nodes count in steps of 1024: 700 + 800 = 1500, and 1500 / 1024 = 1.46 KB. Nodes
    // with a role use steps of 1000: 700000 + 800000 gives 1.5 MB, where 1024 would give 1.43.
    // Sums under 1000, 0 included, are shown as whole bytes.
    const std::vector<Row> rows = {
        {Role::None, 700, 800, "1.46 KB"},
        {Role::Section, 700000, 800000, "1.5 MB"},
        {Role::App, 400, 599, "999 Byte"},
        {Role::Type, 0, 0, "0 Byte"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        KwTreeNode category;
        KwTreeNode* group = add(&category, "group");
        // The role is set one level above inner, so inner can get the leftover style only from a
        // node over it.
        group->setResidualRole(row.role);
        KwTreeNode* inner = add(group, "inner");
        KwTreeNode* first = add(inner, "first", "/x/first", row.first);
        first->setSize("leaf text");
        add(inner, "second", "/x/second", row.second);

        // Returns the sum and, on the way, rewrites size and text of the inner nodes, which the
        // next lines read.
        EXPECT_EQ(JunkCleaner::calculateTotalSize(&category), row.first + row.second);
        EXPECT_EQ(inner->nodeSize(), row.first + row.second);
        EXPECT_EQ(inner->size(), row.text);
        EXPECT_EQ(JunkCleaner::displaySizeForNode(inner, quint64(row.first + row.second)), row.text);
        // Leaves are skipped when texts are rewritten, so even a text that is no size at all
        // stays.
        EXPECT_EQ(first->size(), "leaf text");
        EXPECT_EQ(JunkCleaner::isResidualNode(inner), row.role != Role::None);
        // The category lies above the node with the role. The search goes up towards the root and
        // not down, so the category itself is no leftover node in any row.
        EXPECT_FALSE(JunkCleaner::isResidualNode(&category));
    }
}

} // namespace
