/*
 * Checks which files and bundles a getFileList walk reports for small fake trees, and in what
 * order. Each tree is built in a FakeScanFileSystem and passed with the search settings to the
 * walk helper, and the collected paths are compared with the expected list. The helper makes a new
 * walker for every call, so one tree can be walked again with other settings.
 * UnlistableFoldersAndStop also drives a walker directly, because it needs a stopSearch call
 * before the walk. Expected lists follow the order in which entries were added, so moving an
 * addFile call can change a result.
 */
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

// Runs one walk with a walker of its own and turns both output lists into strings that tests can
// compare. The default limit of 0 still leaves out a file of no bytes, because a size has to be
// larger than the limit. Without a home no Library folder is taken for the home's own, which is
// why the first test finds /home/Library/pref.plist.
WalkOutcome walk(FakeScanFileSystem& fs, const QString& root, quint64 limit = 0, bool hidden = false, bool system = false,
                 const QByteArray& home = {})
{
    getFileList walker(fs);
    walker.setM_bSearchHiddenFile(hidden);
    walker.setM_bSearchSystemDirectory(system);
    walker.setHomeFolder(home);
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
    // A bundle is reported as one unit: Outer.app is expected, but neither Inner.app nor the file
    // in it.
    fs.addFile("/home/Apps/Outer.app/Contents/Library/Inner.app/x", "x");
    // The ending is matched without regard to case, so backup.APP is a bundle and data.bin is no
    // candidate.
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
    // A chosen folder in a bundle yields no candidate.
    EXPECT_TRUE(walk(fs, "/home/Apps/Notes.app/Contents").files.isEmpty());
}

TEST(Walk, OrderIsListingOrderDepthFirst)
{
    FakeScanFileSystem fs;
    // z.bin comes first and a.bin last, so a walk sorted by name would fail here. The folder m is
    // finished, inner included, before a.bin is reached.
    fs.addFile("/r/z.bin", "1");
    fs.addFile("/r/m/inner/deep.bin", "2");
    fs.addFile("/r/m/b.bin", "3");
    fs.addFile("/r/a.bin", "4");
    EXPECT_EQ(walk(fs, "/r").files, (QStringList{"/r/z.bin", "/r/m/inner/deep.bin", "/r/m/b.bin", "/r/a.bin"}));
}

TEST(Walk, SizeLimitIsExclusive)
{
    FakeScanFileSystem fs;
    // Exactly 10 bytes is not larger than the limit of 10, so only eleven is listed.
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
    // Sizes in a bundle are compared one by one: 4096 and 5001 are both below 6000, although
    // together they make 9097.
    EXPECT_EQ(walk(fs, "/r", 6000).bundles, QStringList{});
}

TEST(Walk, SystemFoldersAreLeftOutOnlyWhenTheWholeDiskIsSearched)
{
    FakeScanFileSystem fs;
    for (const char* name : {"Library", "library", "System", "Volumes", "Developer", "bin", "sbin", "Users"})
        fs.addFile(QByteArray("/") + name + "/f", "x");
    fs.addFile("/Users/someone/Library/f", "y");
    // The names matter only directly below the root: the Library of someone is still walked.
    EXPECT_EQ(walk(fs, "/").files, (QStringList{"/Users/f", "/Users/someone/Library/f"}));
    // One file in each of the eight top folders and the one in someone's Library make 9.
    EXPECT_EQ(walk(fs, "/", 0, false, true).files.size(), 9);
    EXPECT_EQ(walk(fs, "/Users/someone").files, QStringList{"/Users/someone/Library/f"});
}

TEST(Walk, LinksAndSecondNamesNeverMakeAFileItsOwnCopy)
{
    FakeScanFileSystem fs;
    fs.addFile("/home/real/photo.jpg", "jpeg");
    // photo.jpg must appear once, under its real path, although alias leads to it too.
    fs.addLink("/home/alias", "/home/real");            // a top-level link into the walk
    fs.addLink("/home/whole", "/home");                  // a top-level link to the chosen folder itself
    fs.addFile("/home/real/sub/x.bin", "x");
    fs.addLink("/home/real/sub/up", "/home/real");       // below the top: never followed
    // A hard link is the same file under a second name, so reporting both names would offer a file
    // as a copy of itself.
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
    // find needs the entry that addFile created, so this has to come after it. Inside a walk such
    // a folder is skipped; as the root it makes the walk answer false.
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

TEST(Walk, HiddenIsJudgedBelowTheChosenFolder)
{
    FakeScanFileSystem fs;
    fs.addFile("/home/.local/share/Photos/a.jpg", "a");
    fs.addFile("/home/.local/share/Photos/.thumbnails/a.png", "t");
    fs.addFile("/home/.local/share/Photos/2024/b.jpg", "b");
    fs.addFile("/home/.local/share/Photos/2024/.b.jpg.xmp", "x");
    EXPECT_EQ(walk(fs, "/home/.local/share/Photos").files,
              (QStringList{"/home/.local/share/Photos/a.jpg", "/home/.local/share/Photos/2024/b.jpg"}));
    // A trailing slash must not change where the part below the chosen folder begins.
    EXPECT_EQ(walk(fs, "/home/.local/share/Photos/").files.size(), 2);
    EXPECT_TRUE(walk(fs, "/home").files.isEmpty());
}

TEST(Walk, TheHomesOwnLibraryIsHiddenAsOnAMac)
{
    FakeScanFileSystem fs;
    fs.addFile("/Users/demo/Library/Application Support/Firefox/Profiles/x/places.sqlite", "db");
    fs.addFile("/Users/demo/Library/Safari/History.db", "db");
    fs.addFile("/Users/demo/Documents/places.sqlite", "db");
    fs.addFile("/Users/demo/Projects/Library/notes.txt", "n"); // not the home's own Library
    const QByteArray home = "/Users/demo";
    const QStringList outside{"/Users/demo/Documents/places.sqlite", "/Users/demo/Projects/Library/notes.txt"};
    EXPECT_EQ(walk(fs, "/Users/demo", 0, false, false, home).files, outside);
    EXPECT_EQ(walk(fs, "/Users", 0, false, false, home).files, outside);
    // Chosen itself, or with hidden entries on, it is searched.
    EXPECT_EQ(walk(fs, "/Users/demo/Library", 0, false, false, home).files.size(), 2);
    EXPECT_EQ(walk(fs, "/Users/demo", 0, true, false, home).files.size(), 4);
}

TEST(Walk, PseudoFileSystemsAreNeverEntered)
{
    FakeScanFileSystem fs;
    // The walks below turn on hidden entries and system folders, so only the type of a mount can
    // explain what is left out. /run/lock shows that a tmpfs is still walked.
    fs.addMount("/proc", "proc");
    fs.addFile("/proc/1/environ", "HOME=/root");
    fs.addMount("/sys", "sysfs");
    fs.addFile("/sys/kernel/notes", "n");
    fs.addMount("/dev", "devtmpfs");
    fs.addFile("/dev/zero", "0");
    fs.addMount("/run/user/501/doc", "fuse.portal");
    fs.addFile("/run/user/501/doc/1a2b/photo.jpg", "jpeg");
    fs.addMount("/run/lock", "tmpfs");
    fs.addFile("/run/lock/held", "pid");
    fs.addMount("/data", "ext4");
    fs.addFile("/data/photo.jpg", "jpeg");
    fs.addLink("/data/processes", "/proc/1");
    fs.addFile("/home/f", "f");

    // Searching "/" skips them wherever they are mounted; real mounts are walked.
    EXPECT_EQ(walk(fs, "/", 0, true, true).files, (QStringList{"/run/lock/held", "/data/photo.jpg", "/home/f"}));
    // A link at the top that leads into one is not followed there.
    EXPECT_EQ(walk(fs, "/data", 0, true, true).files, QStringList{"/data/photo.jpg"});
    // Chosen itself, it yields nothing.
    const WalkOutcome proc = walk(fs, "/proc/1", 0, true, true);
    EXPECT_FALSE(proc.result);
    EXPECT_TRUE(proc.files.isEmpty());
}
