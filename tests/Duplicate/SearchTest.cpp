/*
 * Runs whole duplicate searches over a fake file system and checks which files and bundles come
 * out, in which order, and how many bytes were read to find out. The expected path of a file is to
 * be grouped by size, then narrowed by its first KiB, for large files also by its last 4 KiB, and
 * finally compared as a whole. Bundles are matched as units, and their members are not reported as
 * single files. Stops, read errors and equal checksums over different bytes must never lead to a
 * group. The order in which files are added is the walk order that the expected lists rely on.
 */
#include "CrcTwin.h"
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"
#include "RightView/Duplicate/Tool/duplicateFind.h"
#include "support/FakeScanFileSystem.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The same seed gives the same bytes, and a shorter pattern is a prefix of a longer one, so a
// different seed is what makes files differ from their start on.
QByteArray pattern(qint64 size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return data;
}

QStringList paths(const std::vector<FileItemPtr>& files)
{
    QStringList list;
    for (const FileItemPtr& file : files)
        list << file->filePathName;
    return list;
}

QList<QStringList> bundleGroups(const duplicateFind& finder)
{
    std::vector<AppGroup> groups;
    finder.getAllAppDuplicateDir(groups);
    QList<QStringList> list;
    for (const AppGroup& group : groups) {
        QStringList names;
        for (const AppItemPtr& bundle : group)
            names << bundle->DirectoryName;
        list << names;
    }
    return list;
}

// Returns one flat list with no mark between groups. Inside a group the copies come first and the
// reference, the member walked first, comes last, so a group of A, B and C reads B, C, A.
QStringList duplicates(const duplicateFind& finder)
{
    std::vector<FileItemPtr> files;
    finder.getAllDuplicateFile(files);
    return paths(files);
}

} // namespace

TEST(Search, ThreeCopiesAndAFileOfTheSameSize)
{
    FakeScanFileSystem fs;
    const QByteArray same = pattern(5000, 1);
    fs.addFile("/r/A", same);
    fs.addFile("/r/B", same);
    fs.addFile("/r/C", same);
    fs.addFile("/r/D", pattern(5000, 2));
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(duplicates(finder), (QStringList{"/r/B", "/r/C", "/r/A"}));
    EXPECT_EQ(finder.fileProgress(), 100u);
    EXPECT_EQ(finder.getProgress(), 100u);
    // Each file is read at most once per checksum: A, B and C wholly (plus their first KiB), D only
    // its first KiB.
    EXPECT_EQ(fs.bytesRead.value("/r/A"), 5000 + 1024);
    EXPECT_EQ(fs.bytesRead.value("/r/D"), 1024);
}

TEST(Search, FilesThatDifferInTheirFirstKiBAreReadNoFurther)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/one", pattern(100000, 1));
    fs.addFile("/r/two", pattern(100000, 2));
    fs.addFile("/r/alone", pattern(777, 3));
    duplicateFind finder({&fs, 1});
    EXPECT_TRUE((finder.searchDuplicateFileAtPath("/r", 0), true));
    EXPECT_TRUE(duplicates(finder).isEmpty());
    EXPECT_EQ(fs.bytesRead.value("/r/one"), 1024);
    EXPECT_EQ(fs.bytesRead.value("/r/two"), 1024);
    // A file with a size of its own cannot have a copy, so it must not even be opened.
    EXPECT_EQ(fs.opens.value("/r/alone"), 0); // alone in its size: never read
}

TEST(Search, GroupsKeepWalkOrderAndSplitByContent)
{
    FakeScanFileSystem fs;
    const QByteArray x = pattern(3000, 1);
    QByteArray y = x;
    // Changing only the last of 3000 bytes keeps the four large files together through the size
    // and first-KiB steps, so only the whole content can split them.
    y[2999] = char(y[2999] ^ 1); // same size, same first KiB, different end
    fs.addFile("/r/x1", x);
    fs.addFile("/r/y1", y);
    fs.addFile("/r/small1", "tiny");
    fs.addFile("/r/x2", x);
    fs.addFile("/r/y2", y);
    fs.addFile("/r/small2", "tiny");
    duplicateFind finder({&fs, 3});
    finder.searchDuplicateFileAtPath("/r", 0);
    // Groups follow the walk order of their references x1, y1 and small1, even though x and y
    // files alternate in the walk and several threads do the hashing.
    EXPECT_EQ(duplicates(finder), (QStringList{"/r/x2", "/r/x1", "/r/y2", "/r/y1", "/r/small2", "/r/small1"}));
}

TEST(Search, UnreadableFilesAreNeverCopies)
{
    FakeScanFileSystem fs;
    const QByteArray same = pattern(2000, 1);
    fs.addFile("/r/locked1", same);
    fs.addFile("/r/locked2", pattern(2000, 9));
    fs.addFile("/r/ok1", same);
    fs.addFile("/r/ok2", same);
    // The first locked file is walked before the readable copies and would otherwise be their
    // reference, so ok1 has to take that place. With two locked files of one size, two failed
    // checksums must not count as equal either.
    fs.find("/r/locked1")->unreadable = true;
    fs.find("/r/locked2")->unreadable = true;
    duplicateFind finder({&fs, 2});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(duplicates(finder), (QStringList{"/r/ok2", "/r/ok1"}));
}

TEST(Search, HardLinksAreOneFile)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/a", pattern(2000, 1));
    fs.addHardLink("/r/b", "/r/a");
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    // Both names lead to one and the same file, so equal content does not make them copies of each
    // other.
    EXPECT_TRUE(duplicates(finder).isEmpty());
}

TEST(Search, BundlesMatchAsWholes)
{
    FakeScanFileSystem fs;
    const QByteArray one = pattern(1500, 1);
    const QByteArray two = pattern(800, 2);
    // X and Y hold the same members in other orders; Z has one member more; W differs in content.
    fs.addFile("/r/apps/X.app/Contents/a", one);
    fs.addFile("/r/apps/X.app/Contents/b", two);
    fs.addFile("/r/apps/Y.app/Contents/b", two);
    fs.addFile("/r/apps/Y.app/Contents/a", one);
    fs.addFile("/r/apps/W.app/Contents/a", one);
    fs.addFile("/r/apps/W.app/Contents/b", pattern(800, 3));
    fs.addFile("/r/apps/Z.app/Contents/a", one);
    // Z splits the 800 bytes of b into two members of 400, so all four bundles add up to 2300
    // bytes. The total size cannot rule out Z or W; the members have to be looked at.
    fs.addFile("/r/apps/Z.app/Contents/b", two.left(400));
    fs.addFile("/r/apps/Z.app/Contents/c", two.left(400));
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(bundleGroups(finder), (QList<QStringList>{{"Y.app", "X.app"}}));
    // The members repeat across the bundles, yet none of them may show up as a loose duplicate
    // file.
    EXPECT_TRUE(duplicates(finder).isEmpty());
}

TEST(Search, EveryMemberPairsWithADistinctMember)
{
    FakeScanFileSystem fs;
    const QByteArray one = pattern(1500, 1);
    fs.addFile("/r/apps/X.app/a", one);
    // Both members of X equal member a of Y. If one member could be paired twice, X would wrongly
    // seem to be contained in Y, although b of Y has no partner.
    fs.addFile("/r/apps/X.app/b", one);
    fs.addFile("/r/apps/Y.app/a", one);
    fs.addFile("/r/apps/Y.app/b", pattern(1500, 2));
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_TRUE(bundleGroups(finder).isEmpty());
}

TEST(Search, BundlesWithUnreadableMembersNeverMatch)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/apps/X.app/a", pattern(1500, 1));
    fs.addFile("/r/apps/Y.app/a", pattern(1500, 2));
    // The two members differ but have the same size, and neither can be read. A match would mean
    // that two failures were taken for equal content.
    fs.find("/r/apps/X.app/a")->unreadable = true;
    fs.find("/r/apps/Y.app/a")->unreadable = true;
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_TRUE(bundleGroups(finder).isEmpty());
}

TEST(Search, BundleLinksCompareByTheirTargets)
{
    FakeScanFileSystem fs;
    for (const char* bundle : {"X.app", "Y.app", "Z.app"}) {
        fs.addFile(QByteArray("/r/apps/") + bundle + "/Versions/A/lib", pattern(1200, 4));
        // qstrcmp returns 0 only for Z.app, which therefore gets the other target. That target
        // does not exist and its text is as long as the first one, so only the link text itself
        // can tell Z apart.
        fs.addLink(QByteArray("/r/apps/") + bundle + "/lib", qstrcmp(bundle, "Z.app") ? "Versions/A/lib" : "Versions/B/lib");
    }
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(bundleGroups(finder), (QList<QStringList>{{"Y.app", "X.app"}}));
}

TEST(Search, ASingleCandidateAndNoCandidate)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/only", "x");
    duplicateFind one({&fs, 1});
    one.searchDuplicateFileAtPath("/r", 0);
    // With one candidate there is nothing to compare, but the file pass still has to end at 100.
    EXPECT_EQ(one.fileProgress(), 100u);
    EXPECT_TRUE(duplicates(one).isEmpty());

    fs.addFolder("/empty");
    duplicateFind none({&fs, 1});
    none.searchDuplicateFileAtPath("/empty", 0);
    EXPECT_EQ(none.getProgress(), 50u); // the bundle pass counts as done, the file pass never ran
}

TEST(Search, AStopBeforeTheScanLeavesNoGroups)
{
    FakeScanFileSystem fs;
    const QByteArray same = pattern(2000, 1);
    fs.addFile("/r/a", same);
    fs.addFile("/r/b", same);
    fs.addFile("/r/apps/X.app/f", same);
    fs.addFile("/r/apps/Y.app/f", same);
    duplicateFind finder({&fs, 1});
    // The stop is given before the search starts and must not be cleared by it. Both the loose
    // pair and the bundle pair would match otherwise, and not one file may be opened.
    finder.stopSearch();
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_TRUE(duplicates(finder).isEmpty());
    EXPECT_TRUE(bundleGroups(finder).isEmpty());
    EXPECT_TRUE(fs.opens.isEmpty());
}

TEST(Search, AStopDuringALargeFileEndsItsReadingAndShowsNoGroupOfIt)
{
    FakeScanFileSystem fs;
    fs.maxChunk = 64 * 1024;
    const QByteArray large = pattern(32 * 1024 * 1024, 3);
    fs.addFile("/r/big-1", large);
    fs.addFile("/r/big-2", large);
    duplicateFind finder({&fs, 1});
    // The hook is set after the finder exists because it calls into it from the middle of a read.
    fs.beforeRead = [&](int index) {
        if (index == 8) // well into the files' bytes, past their first KiB
            finder.stopSearch();
    };
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_TRUE(duplicates(finder).isEmpty());
    // At 64 KiB per read, at most 8 reads or 512 KiB are done when the stop comes. The 4 MiB limit
    // leaves room for a buffer already being filled, yet is far below the 64 MiB of both files.
    EXPECT_LT(fs.bytesRead.value("/r/big-1") + fs.bytesRead.value("/r/big-2"), 4 * 1024 * 1024);
}

TEST(Search, FilesOfEqualChecksumsButOtherBytesAreNoCopies)
{
    const QByteArray photo = pattern(2048, 7);
    const QByteArray twin = CrcTwin::twinOf(photo);
    // These three conditions make the case meaningful: the twin differs from the photo but agrees
    // in first KiB and full checksum, so only a comparison of bytes can keep them apart.
    ASSERT_NE(twin, photo);
    ASSERT_EQ(twin.left(1024), photo.left(1024));
    ASSERT_EQ(CrcTwin::crcOf(twin), CrcTwin::crcOf(photo));

    FakeScanFileSystem fs;
    fs.addFile("/r/photo.jpg", photo);
    fs.addFile("/r/twin.jpg", twin);
    duplicateFind pair({&fs, 2});
    pair.searchDuplicateFileAtPath("/r", 0);
    EXPECT_TRUE(duplicates(pair).isEmpty());

    // With a true copy of each, the page shows two groups, each of equal bytes.
    fs.addFile("/r/photo copy.jpg", photo);
    fs.addFile("/r/twin copy.jpg", twin);
    DuplicateFilesOpt front({&fs, 2});
    front.beginSearchAtPath("/r", 0);
    const std::shared_ptr<SimpleTreeNode> root = front.getDuplicateFiles();
    ASSERT_TRUE(root);
    QList<QStringList> groups;
    for (const TreeNodePtr& group : root->children()) {
        QStringList leaves;
        for (const TreeNodePtr& leaf : group->children())
            leaves << SimpleTreeNode::dataOf(leaf.get()).name;
        groups << leaves;
    }
    // All four files share size and checksums, and the two kinds alternate in the walk. For a
    // pair, the tree lists the reference first, the reverse of the order the finder gives.
    EXPECT_EQ(groups, (QList<QStringList>{{"/r/photo.jpg", "/r/photo copy.jpg"}, {"/r/twin.jpg", "/r/twin copy.jpg"}}));
}

TEST(Search, BundlesWhoseMembersShareChecksumsButNotBytesAreNoCopies)
{
    const QByteArray library = pattern(2048, 8);
    FakeScanFileSystem fs;
    fs.addFile("/r/apps/X.app/Contents/lib", library);
    fs.addFile("/r/apps/Y.app/Contents/lib", CrcTwin::twinOf(library));
    // Loose hard links are no duplicates, but a bundle whose member is a hard link still matches
    // the bundle it shares that file with.
    fs.addHardLink("/r/apps/Z.app/Contents/lib", "/r/apps/X.app/Contents/lib"); // copied as a hard link
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(bundleGroups(finder), (QList<QStringList>{{"Z.app", "X.app"}}));
}

TEST(Search, ManyFilesOnManyThreadsAreEachReadOncePerChecksum)
{
    FakeScanFileSystem fs;
    fs.maxChunk = 97; // many small reads from every thread at once
    for (int i = 0; i < 100; ++i) {
        const QByteArray content = pattern(3000, i);
        fs.addFile("/r/" + QByteArray::number(i) + "a", content);
        fs.addFile("/r/" + QByteArray::number(i) + "b", content);
        // The c file shares 2000 bytes with a and b, so its first KiB does not rule it out and it
        // has to be read whole. All 300 files have one size and thus start in a single candidate
        // set.
        fs.addFile("/r/" + QByteArray::number(i) + "c", content.left(2000) + pattern(1000, 1000 + i));
    }
    duplicateFind finder({&fs, 4});
    finder.searchDuplicateFileAtPath("/r", 0);
    // Each of the 100 rounds gives one pair, a and b, and leaves c out.
    EXPECT_EQ(duplicates(finder).size(), 200);
    // Each file: its first KiB, then its whole content once, compared on the way with the others
    // that share its first KiB.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(fs.bytesRead.value("/r/" + QByteArray::number(i) + "a"), 1024 + 3000) << i;
        EXPECT_EQ(fs.bytesRead.value("/r/" + QByteArray::number(i) + "b"), 1024 + 3000) << i;
        EXPECT_EQ(fs.bytesRead.value("/r/" + QByteArray::number(i) + "c"), 1024 + 3000) << i;
    }
}

TEST(Search, AFileThatFailsToReadOnAHashingThreadIsPassedOver)
{
    FakeScanFileSystem fs;
    const QByteArray same = pattern(5000, 1);
    for (const char* name : {"/r/a", "/r/b", "/r/c", "/r/d"})
        fs.addFile(name, same);
    fs.maxChunk = 1000;
    // At 1000 bytes per read, the first KiB takes reads 0 and 1, with 1000 and 24 bytes. Read 2 is
    // then the first one of the whole-content pass.
    fs.fileReadErrors["/r/b"] = {{2, EIO}}; // its first-KiB read passes, its whole read fails
    duplicateFind finder({&fs, 4});
    finder.searchDuplicateFileAtPath("/r", 0);
    // The failure costs only b its place; the other three still form a group in walk order, with a
    // as the reference.
    EXPECT_EQ(duplicates(finder), (QStringList{"/r/c", "/r/d", "/r/a"}));
}

TEST(Search, LargeFilesOfOneSizeThatDifferAtTheirEndAreReadOnlyAtBothEnds)
{
    FakeScanFileSystem fs;
    const QByteArray body = pattern(100 * 1024, 5);
    QByteArray other = body;
    // Only the very last byte differs, so a comparison from the front would have to read all
    // 102400 bytes to notice it.
    other[other.size() - 1] = char(other[other.size() - 1] ^ 1);
    fs.addFile("/r/a", body);
    fs.addFile("/r/odd", other);
    fs.addFile("/r/b", body);
    duplicateFind finder({&fs, 2});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(duplicates(finder), (QStringList{"/r/b", "/r/a"}));
    // Its first KiB and its last 4 KiB tell it apart; the copies are still compared whole.
    EXPECT_EQ(fs.bytesRead.value("/r/odd"), 1024 + 4096);
    // A lower bound is enough here: the copies pay for both ends, 5120 bytes, and at least one
    // full pass on top.
    EXPECT_GE(fs.bytesRead.value("/r/a"), 1024 + 4096 + 100 * 1024);
}

TEST(Search, ManyFilesOfOneSizeAndStartAreEachReadABoundedNumberOfTimes)
{
    FakeScanFileSystem fs;
    const QByteArray head = pattern(1024, 6);
    for (int i = 0; i < 40; ++i)
        fs.addFile("/r/f" + QByteArray::number(i), head + pattern(2000, 100 + i));
    fs.addFile("/r/copy", head + pattern(2000, 100));
    duplicateFind finder({&fs, 1});
    finder.searchDuplicateFileAtPath("/r", 0);
    EXPECT_EQ(duplicates(finder), (QStringList{"/r/copy", "/r/f0"}));
    // Each file with no copy: its first KiB, then its whole content once.
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(fs.bytesRead.value("/r/f" + QByteArray::number(i)), 1024 + 3024) << i;
}
