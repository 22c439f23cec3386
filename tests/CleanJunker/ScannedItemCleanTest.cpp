// The clean of what a walk scanned: each item goes only while it is the entry the scan found,
// reached without following a link, with its name as the file system spells it.

#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"
#include "RightView/CleanJunker/Tool/JunkCleaner.h"
#include "RightView/CleanJunker/Tool/JunkWalk.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include "Platform/Log.h"
#include "support/DeleterHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList titles(const KwTreeNode& node)
{
    QStringList list;
    for (const auto& child : node.detailChildren())
        list.append(child->title());
    list.sort();
    return list;
}

void selectAll(KwTreeNode* node)
{
    node->setSelectState(1);
    for (const auto& child : node->detailChildren())
        selectAll(child.get());
}

bool entryExists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

class ScannedItemCleanTest : public ::testing::Test
{
protected:
    ScannedItemCleanTest()
    {
        setLogSink([this](const QString& line) { logLines.append(line); });
    }
    ~ScannedItemCleanTest() override { setLogSink({}); }

    // A category holding the scan of one folder, as the system-junk scan builds it.
    void scanFolder(const QString& folder)
    {
        category.setTitle("系统垃圾");
        auto root = std::make_unique<KwTreeNode>();
        root->setPath(folder);
        root->setTitle(folder.section('/', -1));
        KwTreeNode* node = category.appendChild(std::move(root));
        walk.recursiveScanUnsharedDir(folder, node, {}, 1, categoryChildren, 0, 10);
    }
    // A category holding the scan of one trash folder, every item selected.
    KwTreeNode* scanTrash(KwTreeNode* parent, const QString& trash)
    {
        auto root = std::make_unique<KwTreeNode>();
        root->setPath(trash);
        root->setTitle(".Trash");
        KwTreeNode* node = parent->appendChild(std::move(root));
        walk.scanTrashDirectory(trash, node, seen, categoryChildren);
        selectAll(node);
        return node;
    }

    JunkCleaner::Result clean() { return cleaner.clean({&category}); }

    bool logged(const QString& text) const
    {
        for (const QString& line : logLines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    DeleterHarness harness;
    TempHome& home = harness.home;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    std::shared_ptr<FastCleanFileNode> remover = std::make_shared<FastCleanFileNode>(deleter.get(), &harness.volumes);
    JunkCleaner cleaner{{remover, deleter.get(), &harness.volumes}};
    JunkWalk walk;
    KwTreeNode category;
    QSet<QString> seen;
    QStringList categoryChildren;
    QStringList logLines;
};

// A scanned cache folder replaced by a link to a folder of documents holding files of the same
// names: the clean reaches nothing through the link, and counts the items as failed.
TEST_F(ScannedItemCleanTest, ACacheFolderSwappedForALinkKeepsWhatTheLinkLeadsTo)
{
    home.writeFile("Library/Caches/com.example/Cache.db", QByteArray(100, 'c'));
    home.writeFile("Library/Caches/com.example/sub/blob", QByteArray(20, 'b'));
    home.writeFile("Library/Caches/other.log", "12345");
    scanFolder(home.file("Library/Caches"));
    ASSERT_EQ(titles(*category.detailChildren()[0]), (QStringList{"com.example", "other.log"}));

    const QString keep = home.writeFile("Documents/Keep/Cache.db", "my document");
    home.writeFile("Documents/Keep/sub/blob", "another document");
    ASSERT_TRUE(QDir().rename(home.file("Library/Caches/com.example"), home.file("moved-away")));
    ASSERT_TRUE(QFile::link(home.file("Documents/Keep"), home.file("Library/Caches/com.example")));

    const JunkCleaner::Result result = clean();

    EXPECT_EQ(TempHome::readFileAt(keep), "my document");
    EXPECT_EQ(TempHome::readFileAt(home.file("Documents/Keep/sub/blob")), "another document");
    EXPECT_TRUE(exists(home.file("Library/Caches/com.example"))) << "the link itself is no scanned item";
    EXPECT_FALSE(exists(home.file("Library/Caches/other.log")));
    EXPECT_EQ(result.cleanFailedCount, 2);
    EXPECT_EQ(result.cleanTotalSize, 5) << "only other.log was removed";
    EXPECT_TRUE(logged("changed since the scan")) << logLines.join('\n').toStdString();
}

// A scanned file replaced by another file of the same name is not the file the scan offered.
TEST_F(ScannedItemCleanTest, AFileReplacedSinceTheScanStays)
{
    home.writeFile("Library/Caches/com.example/Cache.db", QByteArray(100, 'c'));
    scanFolder(home.file("Library/Caches"));
    // The old file stays on the disk under another name, so its file number cannot be given to
    // the new one (other tests running beside this one free and take numbers all the time).
    ASSERT_TRUE(QFile::rename(home.file("Library/Caches/com.example/Cache.db"), home.file("Cache.db.old")));
    home.writeFile("Library/Caches/com.example/Cache.db", "written since");

    const JunkCleaner::Result result = clean();

    EXPECT_EQ(TempHome::readFileAt(home.file("Library/Caches/com.example/Cache.db")), "written since");
    EXPECT_EQ(result.cleanFailedCount, 1);
    EXPECT_EQ(result.cleanTotalSize, 0);
}

// The trash replaced by a link to the documents before it is emptied: no document goes.
TEST_F(ScannedItemCleanTest, ATrashSwappedForALinkKeepsTheDocuments)
{
    home.writeFile(".Trash/Old Project/main.c", "int main;");
    home.writeFile(".Trash/draft.txt", "draft");
    category.setTitle("废纸篓");
    scanTrash(&category, home.file(".Trash"));

    home.writeFile("Documents/Old Project/main.c", "my project");
    home.writeFile("Documents/draft.txt", "my draft");
    ASSERT_TRUE(QDir().rename(home.file(".Trash"), home.file("old-trash")));
    ASSERT_TRUE(QFile::link(home.file("Documents"), home.file(".Trash")));

    const JunkCleaner::Result result = clean();

    EXPECT_EQ(TempHome::readFileAt(home.file("Documents/Old Project/main.c")), "my project");
    EXPECT_EQ(TempHome::readFileAt(home.file("Documents/draft.txt")), "my draft");
    EXPECT_EQ(result.cleanFailedCount, 2);
    EXPECT_EQ(result.cleanTotalSize, 0);
}

// Names that are not valid UTF-8 in a cache and in the trash are removed like any other; an item
// gone before its removal adds nothing to what was cleaned.
TEST_F(ScannedItemCleanTest, NamesThatAreNotUtf8AreRemovedAndGoneItemsCountNothing)
{
    const QByteArray caches = QFile::encodeName(home.makeDir("Library/Caches"));
    const QByteArray badFolder = caches + "/f\xff\xfe";
    ASSERT_EQ(::mkdir(badFolder.constData(), 0700), 0);
    for (const QByteArray& path : {caches + "/\xc3\x28.db", badFolder + "/inside.db", caches + "/gone.db"}) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, "1234", 4), 4);
        ::close(fd);
    }
    const QByteArray trash = QFile::encodeName(home.makeDir(".Trash"));
    const QByteArray badTrashItem = trash + "/old\x80";
    ASSERT_EQ(::mkdir(badTrashItem.constData(), 0700), 0);
    {
        const int fd = ::open((badTrashItem + "/a").constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::write(fd, "123456", 6), 6);
        ::close(fd);
    }
    scanFolder(QFile::decodeName(caches));
    scanTrash(&category, QFile::decodeName(trash));
    ASSERT_EQ(::unlink((caches + "/gone.db").constData()), 0);

    const JunkCleaner::Result result = clean();

    EXPECT_FALSE(entryExists(caches + "/\xc3\x28.db"));
    EXPECT_FALSE(entryExists(badFolder));
    EXPECT_FALSE(entryExists(badTrashItem));
    EXPECT_TRUE(entryExists(trash));
    EXPECT_EQ(result.cleanFailedCount, 0) << logLines.join('\n').toStdString();
    EXPECT_EQ(result.cleanTotalSize, 4 + 4 + 6) << "gone.db was not removed by this clean";
}

// A trash folder below another node of the category: its items go, the folder itself stays.
TEST_F(ScannedItemCleanTest, ATrashFolderBelowAnotherNodeIsEmptiedAndKept)
{
    home.writeFile(".Trash/old.txt", "old");
    home.writeFile(".Trash/Old Folder/inside", "inside");
    category.setTitle("废纸篓");
    KwTreeNode* group = category.appendChild(std::make_unique<KwTreeNode>());
    group->setTitle("Home");
    scanTrash(group, home.file(".Trash"));

    const JunkCleaner::Result result = clean();

    EXPECT_EQ(result.cleanFailedCount, 0) << logLines.join('\n').toStdString();
    EXPECT_EQ(result.cleanTotalSize, 9);
    EXPECT_TRUE(QFileInfo(home.file(".Trash")).isDir()) << "the trash folder itself stays";
    EXPECT_TRUE(QDir(home.file(".Trash")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(category.detailChildren().empty());
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
}

// A trash item 1,500 folders deep is sized and removed, as rm does.
TEST_F(ScannedItemCleanTest, ADeepTrashItemIsSizedAndRemoved)
{
    const QByteArray trash = QFile::encodeName(home.makeDir(".Trash"));
    ASSERT_EQ(::mkdir((trash + "/deep").constData(), 0700), 0);
    int fd = ::open((trash + "/deep").constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 1500; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
        const int below = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = below;
    }
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(file, "1234567", 7), 7);
    ::close(file);
    ::close(fd);
    category.setTitle("废纸篓");
    KwTreeNode* trashNode = scanTrash(&category, QFile::decodeName(trash));
    ASSERT_EQ(trashNode->detailChildren().size(), 1u);
    EXPECT_EQ(trashNode->detailChildren()[0]->nodeSize(), 7);
    EXPECT_EQ(trashNode->detailChildren()[0]->size(), "0.01 KB");

    const JunkCleaner::Result result = clean();

    EXPECT_EQ(result.cleanFailedCount, 0) << logLines.join('\n').toStdString();
    EXPECT_EQ(result.cleanTotalSize, 7);
    EXPECT_FALSE(entryExists(trash + "/deep"));
}

// A folder mounted inside a scanned cache folder is not walked, so nothing of it is offered.
TEST_F(ScannedItemCleanTest, TheScanDoesNotEnterAnotherMount)
{
    home.writeFile("source/precious.db", "precious");
    const QString mountPoint = home.makeDir("Library/Caches/com.example/mounted");
    home.writeFile("Library/Caches/com.example/Cache.db", "cache");
    if (::mount(QFile::encodeName(home.file("source")).constData(), QFile::encodeName(mountPoint).constData(),
                nullptr, MS_BIND, nullptr)
        != 0)
        GTEST_SKIP() << "bind mounts need the right to mount";
    scanFolder(home.file("Library/Caches"));
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);

    const KwTreeNode& app = *category.detailChildren()[0]->detailChildren()[0];
    EXPECT_EQ(titles(app), QStringList{"Cache.db"});
    EXPECT_FALSE(categoryChildren.contains(mountPoint + "/precious.db"));
}

} // namespace
