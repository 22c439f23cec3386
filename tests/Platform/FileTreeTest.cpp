#include "Platform/FileOperations.h"
#include "Platform/FileTree.h"
#include "Platform/PhysicalPath.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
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
    EXPECT_TRUE(FileOperations::shared().removeItem(item, &error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(home.file(".Trash")));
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
