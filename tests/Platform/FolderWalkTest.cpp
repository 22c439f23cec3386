/*
 * Checks walking down a tree folder by folder. A FolderWalk is opened either by path, with a null
 * parent, or by a name within a parent that is already open; it then hands out names through
 * nextName and describes single entries through entryStatus. Links are described as links and
 * refused as folders, and a child is looked up in the opened parent itself, whatever has become of
 * the parent's path.
 */
#include "Platform/FolderWalk.h"

#include "support/TempHome.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drains the listing, so a second call on the same folder would find nothing left. Sorting makes
// the result independent of the listing's order.
QStringList namesOf(FolderWalk& folder)
{
    QStringList names;
    while (const char* name = folder.nextName())
        names.append(QFile::decodeName(name));
    names.sort();
    return names;
}

TEST(FolderWalkTest, ListsEveryEntryOnceAndLooksAtEachWithoutFollowingIt)
{
    TempHome home;
    const QString root = home.makeDir("Caches");
    home.writeFile("Caches/a.db", "12345");
    home.makeDir("Caches/sub");
    ASSERT_TRUE(QFile::link(home.writeFile("Documents/big.db", QByteArray(9000, 'x')), root + "/link"));
    // More names than one read of the listing takes in.
    for (int i = 0; i < 1500; ++i)
        home.writeFile(QStringLiteral("Caches/sub/a-rather-long-name-to-fill-the-listing-%1.db").arg(i));

    FolderWalk folder;
    ASSERT_TRUE(folder.open(nullptr, QFile::encodeName(root)));
    EXPECT_EQ(namesOf(folder), (QStringList{"a.db", "link", "sub"}));
    EXPECT_EQ(folder.nextName(), nullptr);

    FolderWalk::EntryStatus status;
    // entryStatus looks the name up in the folder, so it works although the listing has already
    // ended.
    ASSERT_TRUE(folder.entryStatus("link", &status));
    EXPECT_TRUE(status.isSymbolicLink());
    // The link leads to a file of 9000 bytes; a smaller size is the length of the link itself.
    EXPECT_LT(status.size, 9000);
    ASSERT_TRUE(folder.entryStatus("a.db", &status));
    EXPECT_TRUE(status.isRegularFile());
    EXPECT_EQ(status.size, 5);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(root + "/a.db").constData(), &st), 0);
    EXPECT_EQ(status.identity.inode, quint64(st.st_ino));
    EXPECT_EQ(status.identity.device, quint64(st.st_dev));
    EXPECT_EQ(status.identity.type, mode_t(S_IFREG));
    EXPECT_EQ(status.identity.mountId, folder.mountId());
    EXPECT_NE(folder.mountId(), 0u);
    EXPECT_FALSE(folder.entryStatus("gone.db", &status));
    // errno tells a vanished entry from other failures and has to be read before another call can
    // change it.
    EXPECT_EQ(errno, ENOENT);

    FolderWalk sub;
    ASSERT_TRUE(sub.open(&folder, "sub"));
    EXPECT_EQ(namesOf(sub).size(), 1500);
}

TEST(FolderWalkTest, ALinkIsNeverOpenedAsAFolder)
{
    TempHome home;
    const QString root = home.makeDir("Caches");
    ASSERT_TRUE(QFile::link(home.makeDir("Documents"), root + "/link"));
    FolderWalk folder;
    ASSERT_TRUE(folder.open(nullptr, QFile::encodeName(root)));
    FolderWalk through;
    // The link leads to a real folder, so only the refusal to follow it can make the open fail,
    // both by name in the parent and by full path.
    EXPECT_FALSE(through.open(&folder, "link"));
    EXPECT_FALSE(through.open(nullptr, QFile::encodeName(root + "/link")));
    EXPECT_FALSE(through.isOpen());
    EXPECT_EQ(through.nextName(), nullptr);
}

TEST(FolderWalkTest, AChildIsOpenedInTheFolderThatWasOpenedEvenAfterItsPathChanged)
{
    TempHome home;
    const QString root = home.makeDir("Caches");
    home.writeFile("Caches/sub/listed.db");
    home.writeFile("Documents/sub/document.txt");
    FolderWalk folder;
    ASSERT_TRUE(folder.open(nullptr, QFile::encodeName(root)));
    // The folder's path now leads to the documents.
    ASSERT_EQ(::rename(QFile::encodeName(root).constData(), QFile::encodeName(home.file("Moved")).constData()), 0);
    ASSERT_TRUE(QFile::link(home.file("Documents"), root));

    FolderWalk sub;
    ASSERT_TRUE(sub.open(&folder, "sub"));
    // Both places have a "sub". Opening it by the old path would go through the link and list
    // document.txt instead.
    EXPECT_EQ(namesOf(sub), (QStringList{"listed.db"}));
}

} // namespace
