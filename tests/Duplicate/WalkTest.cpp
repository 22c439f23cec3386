#include "RightView/Duplicate/Tool/getFileList.h"
#include "support/FakeScanFileSystem.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct WalkOutcome {
    bool result = false;
    QStringList files;
    QStringList bundles;
};

WalkOutcome walk(FakeScanFileSystem& fs, const QString& root, quint64 limit = 0, bool hidden = false, bool system = false)
{
    getFileList walker(fs);
    walker.setM_bSearchHiddenFile(hidden);
    walker.setM_bSearchSystemDirectory(system);
    std::vector<FileItemPtr> files;
    std::vector<QByteArray> bundles;
    WalkOutcome outcome;
    outcome.result = walker.getListAtPath(root, files, bundles, limit);
    for (const FileItemPtr& file : files)
        outcome.files << file->filePathName;
    for (const QByteArray& bundle : bundles)
        outcome.bundles << QString::fromUtf8(bundle);
    return outcome;
}

} // namespace

TEST(Walk, CandidatesBundlesAndSkippedEntries)
{
    FakeScanFileSystem fs;
    fs.addFile("/home/a.txt", "a");
    fs.addFile("/home/Apps/Notes.app/Contents/Info.plist", "plist");
    fs.addFile("/home/Apps/Notes.app/Contents/MacOS/Notes", "exe");
    fs.addFile("/home/Apps/Outer.app/Contents/Library/Inner.app/x", "x");
    fs.addFile("/home/Tools/backup.APP/data.bin", "data");
    fs.addFile("/home/Documents/.cache/c.bin", "cache");
    fs.addFile("/home/Documents/d.pdf", "pdf");
    fs.addFile("/home/Documents/empty", "");
    fs.addFile("/home/Library/pref.plist", "p");
    fs.addFolder("/home/Tools/empty.app");

    const WalkOutcome outcome = walk(fs, "/home");
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.files, (QStringList{"/home/a.txt", "/home/Documents/d.pdf", "/home/Library/pref.plist"}));
    EXPECT_EQ(outcome.bundles, (QStringList{"/home/Apps/Notes.app", "/home/Apps/Outer.app", "/home/Tools/backup.APP",
                                            "/home/Tools/empty.app"}));

    // With hidden entries on, the cache file is a candidate in its place.
    EXPECT_EQ(walk(fs, "/home", 0, true).files,
              (QStringList{"/home/a.txt", "/home/Documents/.cache/c.bin", "/home/Documents/d.pdf", "/home/Library/pref.plist"}));
    // A chosen folder under a hidden component or in a bundle yields no candidate.
    EXPECT_TRUE(walk(fs, "/home/Documents/.cache").files.isEmpty());
    EXPECT_TRUE(walk(fs, "/home/Apps/Notes.app/Contents").files.isEmpty());
}

TEST(Walk, OrderIsListingOrderDepthFirst)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/z.bin", "1");
    fs.addFile("/r/m/inner/deep.bin", "2");
    fs.addFile("/r/m/b.bin", "3");
    fs.addFile("/r/a.bin", "4");
    EXPECT_EQ(walk(fs, "/r").files, (QStringList{"/r/z.bin", "/r/m/inner/deep.bin", "/r/m/b.bin", "/r/a.bin"}));
}

TEST(Walk, SizeLimitIsExclusive)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/ten", QByteArray(10, 'x'));
    fs.addFile("/r/eleven", QByteArray(11, 'x'));
    fs.addFile("/r/apps/Big.app/f", QByteArray(10, 'x'));
    fs.addFile("/r/apps/Bigger.app/f", QByteArray(5001, 'x'));
    const WalkOutcome outcome = walk(fs, "/r", 10);
    EXPECT_EQ(outcome.files, QStringList{"/r/eleven"});
    // A bundle is recorded only when one of its items (its folder of 4096 bytes included) is larger
    // than the limit.
    EXPECT_EQ(outcome.bundles, (QStringList{"/r/apps/Big.app", "/r/apps/Bigger.app"}));
    EXPECT_EQ(walk(fs, "/r", 5000).bundles, QStringList{"/r/apps/Bigger.app"});
    EXPECT_EQ(walk(fs, "/r", 6000).bundles, QStringList{});
}

TEST(Walk, SystemFoldersAreLeftOutOnlyWhenTheWholeDiskIsSearched)
{
    FakeScanFileSystem fs;
    for (const char* name : {"Library", "library", "System", "Volumes", "Developer", "bin", "sbin", "Users"})
        fs.addFile(QByteArray("/") + name + "/f", "x");
    fs.addFile("/Users/someone/Library/f", "y");
    EXPECT_EQ(walk(fs, "/").files, (QStringList{"/Users/f", "/Users/someone/Library/f"}));
    EXPECT_EQ(walk(fs, "/", 0, false, true).files.size(), 9);
    EXPECT_EQ(walk(fs, "/Users/someone").files, QStringList{"/Users/someone/Library/f"});
}

TEST(Walk, LinksAndSecondNamesNeverMakeAFileItsOwnCopy)
{
    FakeScanFileSystem fs;
    fs.addFile("/home/real/photo.jpg", "jpeg");
    fs.addLink("/home/alias", "/home/real");            // a top-level link into the walk
    fs.addLink("/home/whole", "/home");                  // a top-level link to the chosen folder itself
    fs.addFile("/home/real/sub/x.bin", "x");
    fs.addLink("/home/real/sub/up", "/home/real");       // below the top: never followed
    fs.addHardLink("/home/real/sub/photo-again.jpg", "/home/real/photo.jpg");
    fs.addLink("/home/file-link", "/home/real/photo.jpg"); // a link to a file: no candidate
    fs.addFile("/other/shared/s.bin", "shared");
    fs.addLink("/home/outside", "/other/shared");         // a link out of the walk: walked where it leads
    fs.addLink("/home/outside-again", "/other/shared");   // ... once
    fs.addLink("/home/dangling", "/nowhere");

    const WalkOutcome outcome = walk(fs, "/home");
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.files, (QStringList{"/home/real/photo.jpg", "/home/real/sub/x.bin", "/other/shared/s.bin"}));
}

TEST(Walk, UnlistableFoldersAndStop)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/a", "a");
    fs.addFile("/r/locked/b", "b");
    fs.find("/r/locked")->unreadable = true;
    fs.addFile("/r/c", "c");
    EXPECT_EQ(walk(fs, "/r").files, (QStringList{"/r/a", "/r/c"}));
    EXPECT_FALSE(walk(fs, "/r/locked").result);
    EXPECT_FALSE(walk(fs, "/missing").result);

    getFileList walker(fs);
    std::vector<FileItemPtr> files;
    std::vector<QByteArray> bundles;
    walker.stopSearch(); // a stop before the walk is cleared by its start
    EXPECT_TRUE(walker.getListAtPath("/r", files, bundles, 0));
    EXPECT_EQ(files.size(), 2u);
}
