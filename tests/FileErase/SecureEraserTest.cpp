// The secure overwrite of one item: the calls of its passes (recorded), and what it leaves on a real
// file system.

#include "RecordingEraseCalls.h"
#include "support/DeleterHarness.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include "Platform/FileOperations.h"
#include "RightView/FileErase/Tool/SecureEraser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the eraser over two sorts of erase calls. RecordingEraseCalls scripts the overwrite, so the
// exact order of seeks, writes, flushes and the cut can be compared, while LinuxEraseCalls and the
// classes derived from it here do the real work and at most note something on the way. A test
// makes its files, sets up the calls object, passes it by reference to eraserOver and then reads
// the result, the log and the disk. The clock stands still at this value, so the cleanup names can
// be worked out beforehand.
constexpr qint64 Now = 1700000000250; // 2023-11-14, in milliseconds

// An eraser with a door of its own, alive until the end of the statement that made it.
struct EraserOver {
    // Has to stay above eraser: members are built in the order they are declared, and the eraser
    // is given a pointer out of this door. Destruction runs the other way, so the door also
    // outlasts the eraser.
    PlainDoor door;
    SecureEraser eraser;

    // The time is captured by value, but calls is kept by address, so the caller's object has to
    // live as long as this one.
    EraserOver(EraseCalls& calls, qint64 now)
        : eraser(SecureEraser::Services{&systemFiles(), &calls, [now] { return now; }, door.door.get()})
    {
    }
    // A template, so that whatever form of item the eraser accepts can be passed straight on.
    template<typename Item>
    SecureEraser::Result securelyEraseFile(const Item& item, int passes) const
    {
        return eraser.securelyEraseFile(item, passes);
    }
};

// The object is built in place in the caller's statement, so the pointers between its members are
// never moved. The result is returned by value and may be kept after this temporary is gone.
EraserOver eraserOver(EraseCalls& calls, qint64 now = Now) { return EraserOver(calls, now); }

// The log of one full pass over a file that is all data: find where data starts, find where it
// ends, go back to the start, write, flush. It holds for sizes from 1 byte to 1 MiB without direct
// writes; anything larger takes more than one write.
QStringList pass(qint64 size)
{
    return {"data 0", "hole 0", "set 0", QStringLiteral("write %1 -> %1").arg(size), "fsync"};
}

TEST(SecureEraser, FiveBytesThreePassesAreThreeZeroWritesEachFlushedThenCut)
{
    TempHome home;
    const QString file = home.writeFile("note.txt", "hello");
    RecordingEraseCalls calls;

    const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 3);

    EXPECT_TRUE(result.erased());
    // The cut appears once, after the last pass, and each pass has its own flush, so no pass can
    // be merged in the cache with the next.
    EXPECT_EQ(calls.log, pass(5) + pass(5) + pass(5) + QStringList{"truncate"});
    EXPECT_FALSE(exists(file));
    // An empty folder also shows that the file was not left behind under its cleanup name.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(SecureEraser, WritesAreAtMostOneMebibyte)
{
    struct Case {
        qint64 size;
        QStringList writes;
    } cases[] = {
        {1048576, {"write 1048576 -> 1048576"}},
        {1048577, {"write 1048576 -> 1048576", "write 1 -> 1"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString file = home.writeFile("big.bin", "x");
        RecordingEraseCalls calls;
        // The file really holds one byte; the recorder only answers this size, so the limit can be
        // tested without writing a mebibyte.
        calls.size = c.size;

        EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1).erased());
        // Keeps the log lines containing "write" and drops the seeks, the flush and the cut.
        EXPECT_EQ(calls.log.filter("write"), c.writes) << c.size;
    }
}

TEST(SecureEraser, OnlyTheDataOfASparseFileIsWritten)
{
    TempHome home;
    const QString file = home.writeFile("sparse.img", "x");
    RecordingEraseCalls calls;
    calls.size = 10 << 20;
    // Two stretches of data in a file of 10 MiB: 4096 bytes at 4096, and 100 bytes at 5 MiB, which
    // is 5242880.
    calls.data = {{4096, 8192}, {5 << 20, (5 << 20) + 100}};

    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1).erased());
    // Looking for data from 0 leads to 4096, and the hole after it is at 8192, so 4096 bytes are
    // written. The search from 8192 leads to 5242880, where 100 bytes are written. The last
    // search, from 5242980, finds no more data and answers ENXIO; that ends the pass normally and
    // does not count as a failure.
    EXPECT_EQ(calls.log, (QStringList{"data 0", "hole 4096", "set 4096", "write 4096 -> 4096", "data 8192",
                                      "hole 5242880", "set 5242880", "write 100 -> 100", "data 5242980", "fsync",
                                      "truncate"}));
}

TEST(SecureEraser, WhereTheOverwriteCannotReachTheOldBytesTheFileGoesAndTheResultSaysTheyMayRemain)
{
    struct Case {
        const char* what;
        qint64 fileSystem;
        // The two ext4 cases share a file system number and differ only here, so the file system
        // alone does not settle the answer.
        int inodeFlags;
        bool mayRemain;
    } cases[] = {
        {"ext4", 0xEF53, 0x80000, false}, // extents
        {"xfs", 0x58465342, 0, false},
        {"tmpfs", 0x01021994, 0, false},
        {"a file system that keeps no inode flags", 0x6969, RecordingEraseCalls::NoInodeFlags, false},
        {"btrfs", 0x9123683E, 0, true},
        {"zfs", 0x2fc12fc1, 0, true},
        {"bcachefs", 0xca451a4e, 0, true},
        {"f2fs", 0xF2F52010, 0, true},
        {"nilfs2", 0x3434, 0, true},
        {"ext4, the bytes inline in the inode", 0xEF53, 0x10000000, true},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString file = home.writeFile("note.txt", "hello");
        RecordingEraseCalls calls;
        calls.fileSystem = c.fileSystem;
        // With NoInodeFlags the call fails with ENOTTY. That must not be taken as a sign that old
        // bytes may remain, so the case expects false.
        calls.inodeFlagBits = c.inodeFlags;

        const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 2);

        // Overwritten as far as it can be, cut and removed everywhere.
        EXPECT_EQ(calls.log, pass(5) + pass(5) + QStringList{"truncate"}) << c.what;
        EXPECT_FALSE(exists(file)) << c.what;
        // erased() is true even where old bytes may remain, so a caller who cares about the
        // difference has to read mayRemain as well.
        EXPECT_TRUE(result.erased()) << c.what;
        EXPECT_EQ(result.mayRemain, c.mayRemain) << c.what;
    }
}

TEST(SecureEraser, AnyFailedCallOfAPassMeansNotErasedThoughTheFileIsCutAndRemoved)
{
    struct Case {
        const char* what;
        // Applied to a new recorder for each case, so the call numbers start from 0 again.
        std::function<void(RecordingEraseCalls&)> script;
        QStringList log;
    } cases[] = {
        {"failed seek", [](RecordingEraseCalls& c) { c.failSeekAt = 0; }, {"data 0", "truncate"}},
        {"no space",
         [](RecordingEraseCalls& c) {
             c.writeAnswer = [](int, qint64) {
                 // The recorder does not set errno for a scripted write, so the script has to do
                 // it, as the real call would.
                 errno = ENOSPC;
                 return qint64(-1);
             };
         },
         {"data 0", "hole 0", "set 0", "write 5 -> -1", "truncate"}},
        {"write of nothing",
         [](RecordingEraseCalls& c) { c.writeAnswer = [](int, qint64) { return qint64(0); }; },
         {"data 0", "hole 0", "set 0", "write 5 -> 0", "truncate"}},
        {"failed fsync on the second pass", [](RecordingEraseCalls& c) { c.failFlushAt = 1; },
         pass(5) + pass(5) + QStringList{"truncate"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString file = home.writeFile("note.txt", "hello");
        RecordingEraseCalls calls;
        c.script(calls);

        // Three passes are asked for, but a failure ends them. With the second flush failing, the
        // log holds two passes and no third, then the cut.
        const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 3);

        EXPECT_FALSE(result.erased()) << c.what;
        EXPECT_FALSE(result.complete) << c.what;
        EXPECT_TRUE(result.removed) << c.what;
        // Holds for the write of nothing as well, whose script sets no errno: the eraser has to
        // come up with an error of its own there.
        EXPECT_NE(result.errnum, 0) << c.what;
        EXPECT_EQ(calls.log, c.log) << c.what;
        EXPECT_FALSE(exists(file)) << c.what;
    }
}

TEST(SecureEraser, AShortWriteIsFollowedByTheRest)
{
    TempHome home;
    const QString file = home.writeFile("note.txt", "hello");
    RecordingEraseCalls calls;
    // The first write takes 3 of the 5 bytes and later ones take all they are asked for.
    calls.writeAnswer = [](int n, qint64 length) { return n == 0 ? qint64(3) : length; };

    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1).erased());
    // The remaining 2 bytes follow without another "set", since a write moves the file position on
    // by what it took.
    EXPECT_EQ(calls.log, (QStringList{"data 0", "hole 0", "set 0", "write 5 -> 3", "write 2 -> 2", "fsync", "truncate"}));
}

TEST(SecureEraser, WholeBlocksAreWrittenPastTheCacheAndTheRestThroughIt)
{
    struct Case {
        qint64 size;
        // 10000 bytes hold two whole blocks of 4096, so 8192 go past the cache and 1808 through
        // it. The chunk in that line is 10000 rounded up to three blocks, 12288; for the larger
        // files it is 1 MiB, and a single request covers all the whole blocks.
        QStringList writes;
    } cases[] = {
        // Smaller than a block: through the cache only.
        {100, {"write 100 -> 100"}},
        {10000, {"direct write 8192 in 12288 -> 8192", "write 1808 -> 1808"}},
        {3145728, {"direct write 3145728 in 1048576 -> 3145728"}},
        {1048577, {"direct write 1048576 in 1048576 -> 1048576", "write 1 -> 1"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString file = home.writeFile("big.bin", "x");
        RecordingEraseCalls calls;
        calls.size = c.size;
        // A value above 0 is what turns direct writes on; the recorder's default of 0 keeps the
        // other recorded tests on cached writes.
        calls.directAlign = 4096;

        EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1).erased()) << c.size;
        EXPECT_EQ(calls.log.filter("write"), c.writes) << c.size;
        // One flush at the end of the pass covers both the direct and the cached part.
        EXPECT_EQ(calls.log.filter("fsync").size(), 1) << c.size;
    }
}

TEST(SecureEraser, WhatTheFileSystemDoesNotWritePastTheCacheIsWrittenThroughItOrFailsThePass)
{
    // Makes an answer that sets EINVAL and returns the given count: -1 for a refusal at once, a
    // positive count for a refusal after that many bytes were written.
    const auto refused = [](qint64 answer) {
        return [answer](int, qint64) {
            errno = EINVAL;
            return answer;
        };
    };
    struct Case {
        const char* what;
        // After a refusal the cached writes take over where the direct ones stopped: from the
        // start, three full writes and 1 byte; after the first mebibyte, two full writes and 1
        // byte. EIO is a real failure, so nothing is written again and the pass fails.
        std::function<qint64(int, qint64)> answer;
        bool erased;
        QStringList writes;
    } cases[] = {
        {"refused at once", refused(-1), true,
         {"direct write 3145728 in 1048576 -> -1", "write 1048576 -> 1048576", "write 1048576 -> 1048576",
          "write 1048576 -> 1048576", "write 1 -> 1"}},
        {"refused after the first mebibyte", refused(1048576), true,
         {"direct write 3145728 in 1048576 -> 1048576", "write 1048576 -> 1048576", "write 1048576 -> 1048576",
          "write 1 -> 1"}},
        {"failed",
         [](int, qint64) {
             errno = EIO;
             return qint64(-1);
         },
         false, {"direct write 3145728 in 1048576 -> -1"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString file = home.writeFile("big.bin", "x");
        RecordingEraseCalls calls;
        // Three mebibytes and one byte, so that there is also a tail which goes through the cache
        // in any case.
        calls.size = 3145729;
        calls.directAlign = 4096;
        calls.directAnswer = c.answer;

        const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1);
        EXPECT_EQ(result.erased(), c.erased) << c.what;
        EXPECT_TRUE(result.removed) << c.what;
        EXPECT_EQ(calls.log.filter("write"), c.writes) << c.what;
    }
}

TEST(SecureEraser, AnEmptyFileIsRemovedWithoutAnyWrite)
{
    TempHome home;
    const QString file = home.writeFile("empty.txt");
    RecordingEraseCalls calls;

    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 3).erased());
    // Three passes were asked for, yet there is no seek and no flush either: with nothing to
    // overwrite, only the cut is left.
    EXPECT_EQ(calls.log, QStringList{"truncate"});
    EXPECT_FALSE(exists(file));
}

TEST(SecureEraser, AMissingPathIsNotFoundAndCreatesNothing)
{
    TempHome home;
    RecordingEraseCalls calls;

    const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(home.file("none")), 1);

    // A missing item is told apart from a failed one by found; erased() is false for both.
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.erased());
    EXPECT_TRUE(calls.log.isEmpty());
    EXPECT_FALSE(exists(home.file("none")));
}

TEST(SecureEraser, AFileSwappedInBetweenTheLookAndTheOpenIsLeftAlone)
{
    TempHome home;
    const QString file = home.writeFile("note.txt", "secret");
    const QString other = home.writeFile("other.txt", "someone else's");
    RecordingEraseCalls calls;
    // The hook runs inside openForWriting, after the eraser has looked at the entry, so the file
    // that gets opened is not the one it saw.
    calls.beforeOpen = [&] {
        // Inside a lambda, ASSERT_EQ leaves only the lambda; the test goes on and the checks below
        // would then fail.
        ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    };

    const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1);

    EXPECT_FALSE(result.erased());
    EXPECT_TRUE(result.kept);
    EXPECT_FALSE(result.removed);
    // ESTALE together with kept marks an entry that changed underneath, as opposed to one whose
    // overwrite failed.
    EXPECT_EQ(result.errnum, ESTALE);
    EXPECT_TRUE(calls.log.isEmpty()); // nothing written, nothing cut
    EXPECT_EQ(TempHome::readFileAt(file), QByteArray("someone else's"));
}

TEST(SecureEraser, CleanupNames)
{
    struct Case {
        QByteArray name;
        qint64 ms;
        // The name is made of the time in rounded seconds, the low 16 bits of the milliseconds and
        // the old extension. For report.pdf that is _cleanup_1700000000_26874.pdf. The extension
        // starts at the last dot, except that a leading dot starts none and a dot at the very end
        // is dropped.
        QByteArray expected;
    } cases[] = {
        {"report.pdf", 1700000000250, "_cleanup_1700000000_" + QByteArray::number(1700000000250 & 0xFFFF) + ".pdf"},
        {"backup.tar.gz", 1700000000250, "_cleanup_1700000000_" + QByteArray::number(1700000000250 & 0xFFFF) + ".gz"},
        {"README", 1700000000250, "_cleanup_1700000000_" + QByteArray::number(1700000000250 & 0xFFFF)},
        {".bashrc", 1700000000250, "_cleanup_1700000000_" + QByteArray::number(1700000000250 & 0xFFFF)},
        {".config.json", 1700000000250, "_cleanup_1700000000_" + QByteArray::number(1700000000250 & 0xFFFF) + ".json"},
        {"notes.", 1700000000250, "_cleanup_1700000000_" + QByteArray::number(1700000000250 & 0xFFFF)},
        // An exact half rounds to the even second.
        {"a.txt", 1700000000500, "_cleanup_1700000000_" + QByteArray::number(1700000000500 & 0xFFFF) + ".txt"},
        {"a.txt", 1700000001500, "_cleanup_1700000002_" + QByteArray::number(1700000001500 & 0xFFFF) + ".txt"},
        {"a.txt", 1700000001501, "_cleanup_1700000002_" + QByteArray::number(1700000001501 & 0xFFFF) + ".txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecureEraser::cleanupName(c.name, c.ms), c.expected) << c.name.constData();
    // 65543 ms is 65.543 s and rounds to 66; of 65543, the low 16 bits leave 7.
    EXPECT_EQ(SecureEraser::cleanupName("x", 65536 + 7), QByteArray("_cleanup_66_7"));
}

// ---- On the real file system ----------------------------------------------------------------------

TEST(SecureEraserOnDisk, ALinkGoesAsTheLinkAndItsTargetKeepsContentAndMode)
{
    TempHome home;
    // Made read-only below, so that both an overwrite and a change of mode through the link could
    // be seen.
    const QString target = home.writeFile("outside/secret.txt", "keep me");
    ::chmod(QFile::encodeName(target).constData(), 0400);
    const QString link = home.file("link.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    LinuxEraseCalls calls;

    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(link), 3).erased());

    EXPECT_FALSE(exists(link));
    EXPECT_EQ(TempHome::readFileAt(target), QByteArray("keep me"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u);
}

TEST(SecureEraserOnDisk, ATakenNewNameIsNeverReplaced)
{
    TempHome home;
    const QString file = home.writeFile("data.txt", "secret");
    // With the clock fixed at Now, this is the name the eraser works out for data.txt, and it is
    // occupied before the eraser gets there.
    const QString taken = home.writeFile(QString::fromLatin1(SecureEraser::cleanupName("data.txt", Now)), "other");
    LinuxEraseCalls calls;

    // A taken name does not stop the erase; the file still has to go.
    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1).erased());

    EXPECT_FALSE(exists(file));
    EXPECT_EQ(TempHome::readFileAt(taken), QByteArray("other"));
}

TEST(SecureEraserOnDisk, AHardLinkedFileIsLeftWhole)
{
    TempHome home;
    const QString file = home.writeFile("shared.txt", "both names");
    const QString other = home.file("other-name.txt");
    // Both names now lead to the same inode, so an overwrite through one would destroy what the
    // other shows.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    LinuxEraseCalls calls;

    const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1);

    EXPECT_FALSE(result.erased());
    EXPECT_TRUE(result.kept);
    EXPECT_EQ(TempHome::readFileAt(file), QByteArray("both names"));
    EXPECT_EQ(TempHome::readFileAt(other), QByteArray("both names"));
}

// Counts what is written through the real calls, through the cache or past it.
class CountingEraseCalls : public LinuxEraseCalls
{
public:
    qint64 written = 0;
    qint64 write(int fd, const char* data, qint64 length) override
    {
        const qint64 n = LinuxEraseCalls::write(fd, data, length);
        // A failed write answers -1, which must not be taken off the total.
        if (n > 0)
            written += n;
        return n;
    }
    // Counted as well, because it depends on the file system which of the two ways the bytes take.
    qint64 writeDirect(int fd, const char* data, qint64 chunk, qint64 length) override
    {
        const qint64 n = LinuxEraseCalls::writeDirect(fd, data, chunk, length);
        if (n > 0)
            written += n;
        return n;
    }
};

TEST(SecureEraserOnDisk, ASparseFileIsNotFilled)
{
    TempHome home;
    const QString file = home.file("disk.img");
    {
        // The inner block closes the file at its end, so that Qt's buffer has reached the file
        // before its blocks are counted and it is erased.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file writes no data, so all but the 4096 bytes put at 100 MiB can stay a
        // hole.
        ASSERT_TRUE(f.resize(qint64(256) << 20));
        ASSERT_TRUE(f.seek(qint64(100) << 20));
        ASSERT_EQ(f.write(QByteArray(4096, 'd')), 4096);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // st_blocks counts units of 512 bytes. If they cover the whole size, there is no hole to test
    // with.
    if (st.st_blocks * 512 >= st.st_size)
        GTEST_SKIP() << "this file system keeps no holes";
    CountingEraseCalls calls;

    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 2).erased());

    EXPECT_FALSE(exists(file));
    EXPECT_GE(calls.written, 2 * 4096);
    // The bound allows 1 MiB for each pass, since a file system may report a longer stretch of
    // data than the 4096 bytes written.
    EXPECT_LE(calls.written, 2 * (qint64(1) << 20)); // the data's blocks, twice; never the 256 MiB
}

// The real calls, with what the file holds read back by its path just before it is cut.
class ReadBackEraseCalls : public LinuxEraseCalls
{
public:
    // Has to be set before the erase. The content is read under this name, which works only as
    // long as the cut comes before the file is renamed.
    QString path;
    QByteArray beforeCut;
    bool wentPastTheCache = false;
    qint64 writeDirect(int fd, const char* data, qint64 chunk, qint64 length) override
    {
        const qint64 written = LinuxEraseCalls::writeDirect(fd, data, chunk, length);
        // One successful direct write is enough; a refused one does not count, as it answers no
        // positive length.
        wentPastTheCache = wentPastTheCache || written > 0;
        return written;
    }
    bool truncate(int fd) override
    {
        // Read before the real cut, after which there would be nothing left to see.
        beforeCut = TempHome::readFileAt(path);
        return LinuxEraseCalls::truncate(fd);
    }
};

TEST(SecureEraserOnDisk, AFileJustSavedInSmallPiecesReadsAllZerosBeforeTheCut)
{
    TempHome home;
    const QString file = home.file("saved.doc");
    const qint64 size = (qint64(12) << 20) + 1234; // more writes than are sent at a time, and a tail
    {
        // Written as a program saves, a few KiB at a time, and left in the page cache.
        QFile f(file);
        // Unbuffered makes each piece a write of its own to the system, where QFile would
        // otherwise gather them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Filled with a byte that is not zero, so any stretch the overwrite missed stands out in
        // the comparison.
        const QByteArray piece(4096, '\xab');
        // 3072 full pieces make up the 12 MiB, and the last one is shortened to the remaining 1234
        // bytes.
        for (qint64 at = 0; at < size; at += piece.size())
            ASSERT_GT(f.write(piece.constData(), std::min<qint64>(piece.size(), size - at)), 0);
    }
    ReadBackEraseCalls calls;
    calls.path = file;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Asked beforehand on a descriptor of its own, so that the test expects direct writes only
    // where the file system takes them.
    const bool takesDirectWrites = calls.directAlignment(fd) > 0;
    ::close(fd);

    EXPECT_TRUE(eraserOver(calls).securelyEraseFile(QFile::encodeName(file), 1).erased());

    // Compares length as well as content, so the file must neither have grown nor been cut early.
    EXPECT_EQ(calls.beforeCut, QByteArray(size, '\0'));
    EXPECT_EQ(calls.wentPastTheCache, takesDirectWrites);
    EXPECT_FALSE(exists(file));
}

// Records the order in which entries are given their cleanup names.
class RenameOrderCalls : public LinuxEraseCalls
{
public:
    QStringList renamed;
    bool renameNoReplace(const OpenFolder& folder, const QByteArray& name, const QByteArray& newName) override
    {
        // Noted before the real call, so an attempt is listed even if the rename fails.
        renamed << QFile::decodeName(name);
        return LinuxEraseCalls::renameNoReplace(folder, name, newName);
    }
};

TEST(SecureEraserOnDisk, AFolderGoesAfterEverythingItHolds)
{
    TempHome home;
    home.writeFile("A/a.txt", "aaa");
    home.writeFile("A/B/b.txt", "bbb");
    RenameOrderCalls calls;

    const SecureEraser::Result result = eraserOver(calls).securelyEraseFile(QFile::encodeName(home.file("A")), 1);

    EXPECT_TRUE(result.erased());
    EXPECT_FALSE(exists(home.file("A")));
    // Four entries, a.txt, B, b.txt and A, each renamed once.
    ASSERT_EQ(calls.renamed.size(), 4);
    EXPECT_EQ(calls.renamed.last(), "A");
    // Only a folder and its own content have a fixed order. Whether a.txt or B comes first is left
    // open, as a directory is not listed in any set order.
    EXPECT_LT(calls.renamed.indexOf("b.txt"), calls.renamed.indexOf("B"));
    EXPECT_LT(calls.renamed.indexOf("a.txt"), calls.renamed.indexOf("A"));
}

} // namespace
