#include "Platform/EntryRemoval.h"
#include "Platform/FileOperations.h"
#include "Platform/FileTree.h"
#include "Platform/OpenFolder.h"
#include "Platform/PhysicalPath.h"

#include "support/SystemBackends.h"
#include "support/TempHome.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain of folders "d/d/d/..." under folder, depth levels deep (far longer than a path may be),
// with a file of size bytes at the bottom. Made relative to open folders, one level at a time.
bool makeDeepChain(const QString& folder, int depth, int size)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        const int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool made = file >= 0 && ::ftruncate(file, size) == 0;
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return made;
}

// Lowers the limit of open descriptors while it lives.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};

TEST(FileTreeTest, SizesAndRemovesATreeDeeperThanTheOpenDescriptorLimit)
{
    TempHome home;
    const QString item = home.makeDir(".Trash/deep");
    ASSERT_TRUE(makeDeepChain(item, 1500, 4321));
    const DescriptorLimit limit(200);
    ASSERT_TRUE(limit.isSet());

    EXPECT_EQ(FileTree::logicalSize(QFile::encodeName(item)), 4321u);
    Error error;
    EXPECT_TRUE(EntryRemoval::removeItem(systemFiles(), item, &error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(home.file(".Trash")));
}

// Sets the walk's hook while it lives.
class MomentHook
{
public:
    explicit MomentHook(FileTree::MomentHook hook) { FileTree::setMomentHook(std::move(hook)); }
    ~MomentHook() { FileTree::setMomentHook(nullptr); }
};

TEST(FileTreeTest, AFolderSwappedForAnotherBetweenTheLookAndTheOpenStays)
{
    TempHome home;
    const QString trash = home.makeDir(".Trash");
    const QString item = home.writeFile(".Trash/item/listed.txt", "listed").section('/', 0, -2);
    ItemStatus looked;
    ASSERT_TRUE(FileTree::status(AT_FDCWD, QFile::encodeName(item), &looked));
    // Once the removal has looked at the folder, it is moved away and another real folder takes
    // its name.
    bool swapped = false;
    const MomentHook hook([&](FileTree::Moment moment, const QByteArray& path) {
        if (moment != FileTree::Moment::BeforeOpen || swapped)
            return;
        swapped = true;
        EXPECT_EQ(path, QFile::encodeName(item));
        ASSERT_TRUE(QFile::rename(item, trash + "/item.moved"));
        home.writeFile(".Trash/item/other.txt", "other");
    });

    const int fd = ::open(QFile::encodeName(trash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileTree::Failure failure;
    EXPECT_FALSE(FileTree::removeEntry(fd, QFile::encodeName(trash), "item", looked.identity(), ProtectedFolders(), &failure));
    ::close(fd);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(failure.errnum, ESTALE);
    EXPECT_EQ(TempHome::readFileAt(item + "/other.txt"), "other");
    EXPECT_EQ(TempHome::readFileAt(trash + "/item.moved/listed.txt"), "listed");
}

TEST(FileTreeTest, AFolderMovedIntoAnotherDuringTheClimbStopsTheWalk)
{
    // A chain a few levels deeper than the walk keeps open (64), each level with files beside the
    // next one; and a folder elsewhere holding files of the same names. (Only a few levels deeper:
    // a walk that went on upwards would stay inside the fixture.)
    TempHome home;
    const QString top = home.makeDir(".Trash/deep");
    const QString decoy = home.makeDir("Documents/decoy");
    const QStringList siblings{"a.txt", "m.txt", "z.txt", "0.txt", "~.txt"};
    for (const QString& name : siblings)
        home.writeFile("Documents/decoy/" + name, "keep");
    QString level = top;
    for (int i = 1; i <= 66; ++i) {
        level += QStringLiteral("/d%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkdir(level));
        for (const QString& name : siblings)
            TempHome::writeFileAt(level + "/" + name, "x");
    }
    // On the way back up, the folder just finished is moved into the other folder before the walk
    // reopens the one above it through "..": that is the other folder now.
    QString moved;
    const MomentHook hook([&](FileTree::Moment moment, const QByteArray& path) {
        if (moment != FileTree::Moment::BeforeReopenAbove || !moved.isEmpty())
            return;
        moved = decoy + "/" + QFile::decodeName(path).section('/', -1);
        ASSERT_TRUE(QFile::rename(QFile::decodeName(path), moved));
    });

    const QString trash = home.file(".Trash");
    const int fd = ::open(QFile::encodeName(trash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileTree::Failure failure;
    EXPECT_FALSE(FileTree::removeEntry(fd, QFile::encodeName(trash), "deep", ItemIdentity(), ProtectedFolders(), &failure));
    ::close(fd);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(failure.errnum, ESTALE);
    // Nothing of the other folder went, not even the moved folder it now holds.
    EXPECT_TRUE(QFileInfo(moved).isDir());
    for (const QString& name : siblings)
        EXPECT_EQ(TempHome::readFileAt(decoy + "/" + name), "keep") << qPrintable(name);
    EXPECT_TRUE(exists(top));
}

TEST(FileTreeTest, AProtectedFolderMetInsideTheTreeIsNeitherEnteredNorRemoved)
{
    // The protected folder is a folder of the tree itself here; met under another name (a bind
    // mount of the home, say) it is the same device and file number.
    TempHome home;
    home.writeFile("tree/a.txt", "a");
    home.writeFile("tree/sub/b.txt", "b");
    home.writeFile("tree/holder/Kept/precious.txt", "precious");
    home.writeFile("tree/holder/Kept/deeper/more.txt", "more");
    home.writeFile("tree/holder/c.txt", "c");
    home.writeFile("tree/z.txt", "z");
    ItemStatus kept;
    ASSERT_TRUE(FileTree::status(AT_FDCWD, QFile::encodeName(home.file("tree/holder/Kept")), &kept));
    ProtectedFolders protectedFolders;
    protectedFolders.add(kept.identity());

    const int fd = ::open(QFile::encodeName(home.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileTree::Failure failure;
    EXPECT_FALSE(FileTree::removeEntry(fd, QFile::encodeName(home.path()), "tree", ItemIdentity(), protectedFolders,
                                       &failure));
    EXPECT_TRUE(failure.protectedFolder);
    EXPECT_EQ(failure.path, QFile::encodeName(home.file("tree/holder/Kept")));
    // The folder stays whole, and so do the folders that hold it; everything else went.
    EXPECT_EQ(TempHome::readFileAt(home.file("tree/holder/Kept/precious.txt")), "precious");
    EXPECT_EQ(TempHome::readFileAt(home.file("tree/holder/Kept/deeper/more.txt")), "more");
    for (const char* gone : {"tree/a.txt", "tree/sub", "tree/holder/c.txt", "tree/z.txt"})
        EXPECT_FALSE(exists(home.file(QString::fromLatin1(gone)))) << gone;

    // Handed the protected folder itself: nothing of it goes.
    FileTree::Failure whole;
    const int holder = ::open(QFile::encodeName(home.file("tree/holder")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    EXPECT_FALSE(FileTree::removeEntry(holder, QFile::encodeName(home.file("tree/holder")), "Kept", ItemIdentity(),
                                       protectedFolders, &whole));
    ::close(holder);
    ::close(fd);
    EXPECT_TRUE(whole.protectedFolder);
    EXPECT_EQ(TempHome::readFileAt(home.file("tree/holder/Kept/precious.txt")), "precious");

    // Through the file operations the walk's answer is the protected folder, not the folders
    // around it that could not be emptied.
    Error error;
    OpenFolder folder;
    ASSERT_TRUE(systemFiles().openFolder(QFile::encodeName(home.path()), &folder, nullptr));
    EXPECT_FALSE(EntryRemoval::removeEntry(systemFiles(), folder, "tree", ItemIdentity(), protectedFolders,
                                           &error));
    EXPECT_TRUE(FileOperations::isProtectedFolder(error));
    EXPECT_FALSE(FileOperations::isPermissionError(error));
    EXPECT_EQ(TempHome::readFileAt(home.file("tree/holder/Kept/precious.txt")), "precious");
}

TEST(FileTreeTest, AProtectedFolderMetIsTheAnswerWhateverFailedBeforeIt)
{
    // Files the walk cannot remove (immutable: refused even to root) listed before a protected
    // folder: the answer is the protected folder, so no fallback with more rights takes the tree.
    TempHome home;
    home.writeFile("tree/Kept/precious.txt", "precious");
    QStringList locked;
    const auto lockedListedFirst = [&] {
        const QStringList order = QDir(home.file("tree")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
        return !order.isEmpty() && locked.contains(home.file("tree/" + order.first()));
    };
    while (!lockedListedFirst() && locked.size() < 64) {
        locked << home.writeFile(QStringLiteral("tree/locked%1.txt").arg(locked.size()), "locked");
        if (!setImmutable(locked.last(), true))
            GTEST_SKIP() << "no immutable flag here";
    }
    ASSERT_TRUE(lockedListedFirst());
    ItemStatus kept;
    ASSERT_TRUE(FileTree::status(AT_FDCWD, QFile::encodeName(home.file("tree/Kept")), &kept));
    ProtectedFolders protectedFolders;
    protectedFolders.add(kept.identity());

    OpenFolder folder;
    ASSERT_TRUE(systemFiles().openFolder(QFile::encodeName(home.path()), &folder, nullptr));
    Error error;
    const bool removed =
        EntryRemoval::removeEntry(systemFiles(), folder, "tree", ItemIdentity(), protectedFolders, &error);
    for (const QString& path : locked)
        setImmutable(path, false);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(FileOperations::isProtectedFolder(error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(TempHome::readFileAt(home.file("tree/Kept/precious.txt")), "precious");
}

TEST(FileTreeTest, SizesWhatIsNoFolderAndStaysOnItsMount)
{
    TempHome home;
    home.writeFile("tree/a.bin", QByteArray(1000, 'a'));
    home.writeFile("tree/sub/b.bin", QByteArray(24, 'b'));
    ASSERT_EQ(::symlink("a.bin", QFile::encodeName(home.file("tree/link")).constData()), 0); // its own 5 bytes
    const QString source = home.writeFile("source/big.bin", QByteArray(5000, 'x'));
    const QString bound = home.makeDir("tree/bound");
    EXPECT_EQ(FileTree::logicalSize(QFile::encodeName(home.file("tree"))), 1029u);
    EXPECT_EQ(FileTree::logicalSize(QFile::encodeName(home.file("tree/a.bin"))), 1000u);
    EXPECT_EQ(FileTree::logicalSize(QFile::encodeName(home.file("missing"))), 0u);

    if (::mount(QFile::encodeName(home.file("source")).constData(), QFile::encodeName(bound).constData(), nullptr,
                MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount possible here";
    EXPECT_EQ(FileTree::logicalSize(QFile::encodeName(home.file("tree"))), 1029u);
    ::umount(QFile::encodeName(bound).constData());
    EXPECT_TRUE(QFile::exists(source));

    // A stop request ends the walk early.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(FileTree::logicalSize(QFile::encodeName(home.file("tree")), &stop), 0u);
}

TEST(PhysicalPathTest, FoldsAPathWithoutResolvingItsOwnLinks)
{
    TempHome home;
    QFile::link(home.file("real"), home.file("link"));
    const QByteArray h = QFile::encodeName(home.path());
    const struct {
        QByteArray path, expected;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {h + "//a/./b/../c/", h + "/a/c"},
        {h + "/link/x", h + "/link/x"}, // a link of the user's stays: whoever walks it is refused
        {"/../x", "/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhysicalPath::standardForm(c.path), c.expected) << c.path.constData();
    // A relative path is taken from the working folder.
    EXPECT_EQ(PhysicalPath::standardForm("a/../b"), QFile::encodeName(QDir::current().canonicalPath()) + "/b");
    EXPECT_EQ(PhysicalPath::folderOf("/a/b"), "/a");
    EXPECT_EQ(PhysicalPath::folderOf("/a"), "/");
    EXPECT_EQ(PhysicalPath::nameOf("/a/b"), "b");
}

} // namespace
