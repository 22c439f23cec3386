/*
 * Checks the folder batch reader against real files, links and a pipe made in a temporary home,
 * with lstat as the reference for what an entry is. A test opens a folder through openFolder or
 * openChild and drains the returned iterator, mostly through readAll, which also checks the batch
 * contract: status 0 goes with a full batch, and NoMoreItems may come with a last partial one. The
 * iterator keeps its place between calls, so some tests change the folder between two reads, or
 * after the listing, to see what a later look makes of it.
 */
#include "Platform/FolderBatchReader.h"

#include "support/TempHome.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytes(const QString& path) { return QFile::encodeName(path); }

// Uses EXPECT because a fatal assertion can only stand in a function that returns void. When lstat
// fails, the test is marked failed and the caller goes on with the zeroed struct.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(bytes(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Reads the whole folder in batches of max, checking each batch's size and status on the way.
std::vector<FolderBatchEntry> readAll(FolderBatchReader::Iterator& folder, int max, int* batches = nullptr)
{
    std::vector<FolderBatchEntry> all;
    int count = 0;
    for (;;) {
        std::vector<FolderBatchEntry> batch;
        const int status = folder.readBatch(max, batch);
        ++count;
        EXPECT_LE(int(batch.size()), max);
        // Entries are taken before the status is looked at, because the batch that reports
        // NoMoreItems can still carry some: five entries read with a max of 3 come as 3 with
        // status 0, then 2 with NoMoreItems.
        all.insert(all.end(), batch.begin(), batch.end());
        if (status == FolderBatchReader::NoMoreItems)
            break;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(int(batch.size()), max) << "a batch short of max before the end";
        // The count limit keeps an iterator that never reports its end from hanging the test. An
        // error status ends the loop too, already recorded by the check above.
        if (status != 0 || count > 100000)
            break;
    }
    if (batches)
        *batches = count;
    return all;
}

// The result points into the given vector, so it holds only while that vector lives unchanged. A
// name not in the list gives null.
const FolderBatchEntry* entryNamed(const std::vector<FolderBatchEntry>& entries, const char* name)
{
    for (const FolderBatchEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

} // namespace

TEST(FolderBatchReaderTest, BatchesHandOutEveryEntryOnceAcrossManyListingReads)
{
    TempHome home;
    const QString root = home.makeDir("Many");
    QSet<QByteArray> made;
    // Far more names than one read of the listing takes in.
    for (int i = 0; i < 1500; ++i) {
        const QString name = QStringLiteral("a-rather-long-name-to-fill-the-listing-buffer-quickly-%1.bin").arg(i);
        home.writeFile(QStringLiteral("Many/") + name, QByteArray(i % 7, 'x'));
        made.insert(bytes(name));
    }
    LinuxFolderBatchReader reader;
    // Starts at 1 so that the check for 0 below passes only if openFolder writes the status on
    // success too.
    int status = 1;
    auto folder = reader.openFolder(bytes(root), &status);
    ASSERT_TRUE(folder);
    EXPECT_EQ(status, 0);
    int batches = 0;
    const std::vector<FolderBatchEntry> entries = readAll(*folder, 40, &batches);
    QSet<QByteArray> seen;
    for (const FolderBatchEntry& entry : entries) {
        EXPECT_FALSE(seen.contains(entry.name)) << entry.name.constData();
        seen.insert(entry.name);
        // Recovers the file's number from its name to know its size: "...-quickly-13.bin" leaves
        // "13.bin" after the last dash, "13" without the four characters of the suffix, and 13 % 7
        // gives 6 bytes.
        const int number = entry.name.mid(entry.name.lastIndexOf('-') + 1).chopped(4).toInt();
        EXPECT_EQ(entry.logicalSize, quint64(number % 7)) << entry.name.constData();
    }
    // Together with the duplicate check in the loop, equal sets mean that no name is missing,
    // repeated or made up.
    EXPECT_EQ(seen, made);
    // 37 full batches hand out 1480 entries and the remaining 20 need a 38th; the integer division
    // gives 37 as the lower bound.
    EXPECT_GE(batches, 1500 / 40);
    // Once ended, it stays ended.
    std::vector<FolderBatchEntry> more;
    EXPECT_EQ(folder->readBatch(40, more), FolderBatchReader::NoMoreItems);
    EXPECT_TRUE(more.empty());

    // An empty folder ends at once, with neither "." nor "..".
    auto empty = reader.openFolder(bytes(home.makeDir("Empty")), &status);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->readBatch(40, more), FolderBatchReader::NoMoreItems);
    EXPECT_TRUE(more.empty());
}

TEST(FolderBatchReaderTest, EachEntryIsDescribedAsItIsWithoutFollowingALink)
{
    TempHome home;
    const QString root = home.makeDir("Kinds");
    const QString file = home.writeFile("Kinds/file.txt", "12345");
    home.makeDir("Kinds/folder");
    {
        QFile sparse(home.file("Kinds/sparse.img"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Sets a length of 1 GiB without writing data, so a size taken from the allocated blocks
        // instead of the file's length would not match the table below.
        ASSERT_TRUE(sparse.resize(qint64(1) << 30));
    }
    const QString big = home.writeFile("Elsewhere/big.bin", QByteArray(9000, 'b'));
    ASSERT_TRUE(QFile::link(big, root + "/to-file"));
    ASSERT_TRUE(QFile::link(home.file("Elsewhere"), root + "/to-folder"));
    // Opening a pipe for reading normally waits for a writer, so a reader that opened its entries
    // to describe them could hang here.
    ASSERT_EQ(::mkfifo(bytes(root + "/pipe").constData(), 0600), 0);

    LinuxFolderBatchReader reader;
    int status = 0;
    auto folder = reader.openFolder(bytes(root), &status);
    ASSERT_TRUE(folder);
    const struct stat self = lstatOf(root);
    EXPECT_EQ(folder->identity().device, quint64(self.st_dev));
    EXPECT_EQ(folder->identity().inode, quint64(self.st_ino));
    EXPECT_EQ(folder->identity().type, mode_t(S_IFDIR));
    EXPECT_NE(folder->identity().mountId, 0u);

    const std::vector<FolderBatchEntry> entries = readAll(*folder, 40);
    // Six entries were made directly in Kinds. The big file lies in Elsewhere and must not turn up
    // through the links.
    ASSERT_EQ(entries.size(), 6u);
    struct Expected {
        const char* name;
        mode_t type;
        bool isDirectory;
        quint64 size; // ~0: the link's own length
    };
    // The folder's row expects a size of 0 whatever st_size lstat gives for it. A link's length
    // depends on where the temporary home lies, so it is marked here and taken from lstat in the
    // loop.
    const Expected expected[] = {
        {"file.txt", S_IFREG, false, 5},          {"folder", S_IFDIR, true, 0},
        {"sparse.img", S_IFREG, false, 1ULL << 30}, {"to-file", S_IFLNK, false, ~0ULL},
        {"to-folder", S_IFLNK, false, ~0ULL},     {"pipe", S_IFIFO, false, 0},
    };
    for (const Expected& e : expected) {
        const FolderBatchEntry* entry = entryNamed(entries, e.name);
        ASSERT_TRUE(entry) << e.name;
        const struct stat st = lstatOf(root + "/" + e.name);
        EXPECT_EQ(entry->identity.type, e.type) << e.name;
        EXPECT_EQ(entry->isDirectory, e.isDirectory) << e.name;
        EXPECT_EQ(entry->logicalSize, e.size == ~0ULL ? quint64(st.st_size) : e.size) << e.name;
        EXPECT_EQ(entry->identity.inode, quint64(st.st_ino)) << e.name;
        EXPECT_EQ(entry->identity.device, quint64(st.st_dev)) << e.name;
        // None of the entries is a mount point, so they share the mount of the folder that holds
        // them.
        EXPECT_EQ(entry->identity.mountId, folder->identity().mountId) << e.name;
    }
    // The target has 9000 bytes while the link's own length is that of the path it stores, so a
    // smaller size shows that the link was not followed.
    EXPECT_LT(entryNamed(entries, "to-file")->logicalSize, 9000u);

    // The same description for a path, its name the last component.
    FolderBatchEntry item;
    ASSERT_TRUE(reader.itemStatus(bytes(root + "/to-folder"), &item));
    EXPECT_EQ(item.name, QByteArray("to-folder"));
    EXPECT_EQ(item.identity.type, mode_t(S_IFLNK));
    EXPECT_FALSE(item.isDirectory);
    ASSERT_TRUE(reader.itemStatus(bytes(file), &item));
    EXPECT_EQ(item.logicalSize, 5u);
    EXPECT_EQ(item.identity.inode, quint64(lstatOf(file).st_ino));
    EXPECT_FALSE(reader.itemStatus(bytes(root + "/gone"), &item));

    // The real path resolves links and "." or "..".
    EXPECT_EQ(reader.resolvedPath(bytes(root + "/to-folder/./../Kinds/folder")), bytes(root + "/folder"));
    EXPECT_EQ(reader.resolvedPath(bytes(root + "/to-file")), bytes(big));
    EXPECT_TRUE(reader.resolvedPath(bytes(root + "/gone")).isEmpty());
}

TEST(FolderBatchReaderTest, OnlyAFolderOpensAndALinkIsNeverFollowed)
{
    TempHome home;
    const QString root = home.makeDir("Open");
    const QString file = home.writeFile("Open/file.txt", "x");
    const QString target = home.makeDir("Target");
    home.writeFile("Target/secret.txt", "s");
    ASSERT_TRUE(QFile::link(target, root + "/link"));
    ASSERT_TRUE(QFile::link(home.file("nowhere"), root + "/dangling"));

    LinuxFolderBatchReader reader;
    struct Case {
        QString path;
        int status;
    };
    // A link gives NotAFolder whether it leads to a folder or nowhere, because the link itself is
    // what is judged. Other failures arrive as a negated errno: ENOENT for a missing name, ENOTDIR
    // for a path that goes on below a file.
    const Case cases[] = {
        {file, FolderBatchReader::NotAFolder},
        {root + "/link", FolderBatchReader::NotAFolder},
        {root + "/dangling", FolderBatchReader::NotAFolder},
        {root + "/missing", -ENOENT},
        {file + "/below", -ENOTDIR},
    };
    for (const Case& c : cases) {
        // Reset for each case so that a status left by the one before cannot satisfy the check.
        int status = 0;
        EXPECT_FALSE(reader.openFolder(bytes(c.path), &status)) << c.path.toStdString();
        EXPECT_EQ(status, c.status) << c.path.toStdString();
    }

    // A child is opened from its parent: a folder entry swapped for a link after the listing is not
    // entered, and a child that is still the folder listed opens with the listed identity.
    home.writeFile("Open/sub/inner.txt", "i");
    home.makeDir("Open/swapped");
    int status = 0;
    auto folder = reader.openFolder(bytes(root), &status);
    ASSERT_TRUE(folder);
    // The listing is drained before the swap, so the entry for "swapped" still describes a folder
    // when openChild gets it. The entries must stay alive, as sub and swapped point into them.
    const std::vector<FolderBatchEntry> entries = readAll(*folder, 40);
    const FolderBatchEntry* sub = entryNamed(entries, "sub");
    const FolderBatchEntry* swapped = entryNamed(entries, "swapped");
    ASSERT_TRUE(sub && swapped);
    // rmdir takes only an empty folder, which is why nothing is put into "swapped". The name has
    // to be free before the link can take it.
    ASSERT_EQ(::rmdir(bytes(root + "/swapped").constData()), 0);
    ASSERT_TRUE(QFile::link(target, root + "/swapped"));
    EXPECT_FALSE(reader.openChild(*folder, *swapped, bytes(root + "/swapped"), &status));
    EXPECT_EQ(status, FolderBatchReader::NotAFolder);

    auto child = reader.openChild(*folder, *sub, bytes(root + "/sub"), &status);
    ASSERT_TRUE(child);
    // The status still held NotAFolder from the refused child, so 0 shows that a successful
    // openChild overwrites it.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(child->identity().inode, quint64(lstatOf(root + "/sub").st_ino));
    const std::vector<FolderBatchEntry> inside = readAll(*child, 40);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].name, QByteArray("inner.txt"));
}

TEST(FolderBatchReaderTest, AnEntryGoneBetweenTheListingAndItsLookIsPassedOver)
{
    TempHome home;
    const QString root = home.makeDir("Going");
    for (const char* name : {"one", "two", "three"})
        home.writeFile(QStringLiteral("Going/") + QLatin1String(name), "x");
    LinuxFolderBatchReader reader;
    int status = 0;
    auto folder = reader.openFolder(bytes(root), &status);
    ASSERT_TRUE(folder);
    // The first read lists all three names; one of the two not yet handed out goes before its turn.
    std::vector<FolderBatchEntry> first;
    // Two names are still to come after this one, so the status is 0 and not NoMoreItems.
    ASSERT_EQ(folder->readBatch(1, first), 0);
    ASSERT_EQ(first.size(), 1u);
    QStringList rest{"one", "two", "three"};
    rest.removeAll(QString::fromUtf8(first[0].name));
    // A listing has no fixed order, so the victim is worked out from what came first. If that was
    // "two", rest holds "one" and "three"; takeFirst removes "one" for the unlink and leaves
    // "three" as the only entry still expected. The missing file must neither appear nor turn into
    // an error status.
    ASSERT_EQ(::unlink(bytes(root + "/" + rest.takeFirst()).constData()), 0);
    const std::vector<FolderBatchEntry> after = readAll(*folder, 40);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(after[0].name), rest.first());
}

TEST(FolderBatchReaderTest, BatchesReadIntoOneVectorGiveWhatFreshBatchesGive)
{
    TempHome home;
    home.makeDir("Reuse");
    // Long names first and short ones after, so a name written over a longer one must not keep its
    // tail; a folder among the files.
    const char* names[] = {"a-long-name-of-a-file.bin", "b.bin", "c-another-long-one.txt", "d", "e.dat", "f", "g.x"};
    for (int i = 0; i < int(std::size(names)); ++i)
        home.writeFile(QStringLiteral("Reuse/") + QString::fromUtf8(names[i]), QByteArray(i * 3, 'x'));
    home.makeDir("Reuse/sub");
    LinuxFolderBatchReader reader;
    int status = 1;
    auto fresh = reader.openFolder(bytes(home.file("Reuse")), &status);
    ASSERT_TRUE(fresh);
    // Eight entries in batches of 3 come as 3, 3 and 2. The two listings are later compared index
    // by index, which relies on an unchanged folder being listed in the same order twice.
    const std::vector<FolderBatchEntry> expected = readAll(*fresh, 3);

    auto reused = reader.openFolder(bytes(home.file("Reuse")), &status);
    ASSERT_TRUE(reused);
    std::vector<FolderBatchEntry> batch;
    std::vector<FolderBatchEntry> seen;
    for (int round = 0; round < 100; ++round) {
        // Starts below zero so that a call that leaves the count unwritten is caught.
        int count = -1;
        status = reused->readBatchInto(3, batch, &count);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, 3);
        // Only the first count elements belong to this round. The vector is never cleared between
        // rounds, so anything behind them must not be taken for new entries.
        seen.insert(seen.end(), batch.begin(), batch.begin() + count);
        if (status != 0)
            break;
    }
    EXPECT_EQ(status, FolderBatchReader::NoMoreItems);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].name, expected[i].name);
        EXPECT_EQ(seen[i].isDirectory, expected[i].isDirectory) << seen[i].name.constData();
        EXPECT_EQ(seen[i].logicalSize, expected[i].logicalSize) << seen[i].name.constData();
        EXPECT_TRUE(seen[i].identity.isSameEntry(expected[i].identity)) << seen[i].name.constData();
    }
    ASSERT_TRUE(entryNamed(seen, "sub"));
    EXPECT_TRUE(entryNamed(seen, "sub")->isDirectory);
    // "d" has index 3 in names and was written with 3 * 3 bytes.
    EXPECT_EQ(entryNamed(seen, "d")->logicalSize, 9u);
}
