/*
 * Checks the two checksums that algorithm stores in a file record: md5_1k over the first 1024
 * bytes and md5 over the whole content, both held against crc64 of the same bytes. A test takes a
 * record from the file system first and hashes through it afterwards, so the status kept in the
 * record is what the later reads are measured by. Short, interrupted and failing reads are set up
 * in the fake file system, and one test goes through real files instead. The last test moves on
 * from hashing to matching files whose checksums agree.
 */
#include "CrcTwin.h"
#include "Platform/Log.h"
#include "RightView/Duplicate/Tool/algorithm.h"
#include "RightView/Duplicate/Tool/crc.h"
#include "support/FakeScanFileSystem.h"
#include "support/SystemBackends.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the same bytes for the same seed, taking the top byte of a running 32-bit state. A shorter
// pattern is therefore a prefix of a longer one with the same seed, and tests that need different
// content must change the seed.
QByteArray pattern(qint64 size, int seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return data;
}

quint64 crcOf(const QByteArray& data)
{
    return crc::crc64(reinterpret_cast<const unsigned char*>(data.constData()), quint32(data.size()));
}

// The status is taken at this call, so a test that wants a stale record must call this before it
// changes the file.
fileAttrbItem recordOf(FakeScanFileSystem& fs, const QByteArray& path)
{
    return fileAttrbItem(path, fs.status(path, false), true);
}

class LogCapture
{
public:
    LogCapture()
    {
        setLogSink([this](const QString& line) { lines << line; });
    }
    // The sink holds a pointer to this object, so it has to be replaced before the object goes
    // away.
    ~LogCapture() { setLogSink({}); }
    QStringList lines;
};

} // namespace

TEST(Hashing, BoundarySizesUnderShortReads)
{
    for (qint64 size : {qint64(1), qint64(100), qint64(1023), qint64(1024), qint64(1025), algorithm::bufferSize,
                        algorithm::bufferSize + 1, 2 * algorithm::bufferSize + 3}) {
        FakeScanFileSystem fs;
        fs.maxChunk = 700; // every read answers at most 700 bytes, far from the end
        const QByteArray content = pattern(size, int(size));
        fs.addFile("/f", content);
        algorithm hasher(fs);
        fileAttrbItem item = recordOf(fs, "/f");
        ASSERT_TRUE(hasher.getMD5_1K(item)) << size;
        // For files shorter than 1024 bytes left() returns the whole content. With 700 bytes per
        // read, the first KiB of a longer file needs at least two reads, 700 and then 324, which
        // must end in one checksum.
        EXPECT_EQ(item.md5_1k, crcOf(content.left(1024))) << size;
        ASSERT_TRUE(hasher.getMD5(item)) << size;
        EXPECT_EQ(item.md5, crcOf(content)) << size;
        if (size < 1024) {
            EXPECT_EQ(item.md5, item.md5_1k);
        }
    }
}

TEST(Hashing, InterruptedReadsAreRetriedAndFailedReadsFail)
{
    FakeScanFileSystem fs;
    const QByteArray content = pattern(3000);
    fs.addFile("/f", content);
    fs.maxChunk = 1000;
    algorithm hasher(fs);

    // The keys are read numbers counted from readCount, which is why it is set back to 0 before
    // each hashing run. Here the first and the third read are interrupted, and the checksum must
    // still cover all 3000 bytes exactly once.
    fs.readErrors = {{0, EINTR}, {2, EINTR}};
    fs.readCount = 0;
    fileAttrbItem item = recordOf(fs, "/f");
    ASSERT_TRUE(hasher.getMD5(item));
    EXPECT_EQ(item.md5, crcOf(content));

    fs.readErrors = {{1, EIO}};
    fs.readCount = 0;
    fileAttrbItem failing = recordOf(fs, "/f");
    EXPECT_FALSE(hasher.getMD5(failing));
    EXPECT_EQ(failing.md5, 0u);
    fs.readCount = 0;
    fs.readErrors = {{0, EIO}};
    EXPECT_FALSE(hasher.getMD5_1K(failing));
    EXPECT_EQ(failing.md5_1k, 0u);
}

TEST(Hashing, AFileThatChangedSinceTheListingFails)
{
    FakeScanFileSystem fs;
    fs.addFile("/grown", pattern(2000));
    fs.addFile("/small", pattern(500));
    fs.addFile("/swapped", pattern(2000));
    algorithm hasher(fs);

    fileAttrbItem grown = recordOf(fs, "/grown");
    fs.find("/grown")->content += "more";
    EXPECT_FALSE(hasher.getMD5(grown));
    EXPECT_EQ(grown.md5, 0u);

    // A short file that grew past its listed end is caught by its first-KiB read.
    fileAttrbItem small = recordOf(fs, "/small");
    fs.find("/small")->content += "x";
    EXPECT_FALSE(hasher.getMD5_1K(small));

    fileAttrbItem swapped = recordOf(fs, "/swapped");
    fs.remove("/swapped");
    fs.addFile("/swapped", pattern(2000));
    // The new file has the same path, size and bytes as the listed one, so neither length nor
    // content can give it away. The record has to be refused by something else in its status.
    EXPECT_FALSE(hasher.getMD5_1K(swapped));
    EXPECT_FALSE(hasher.getMD5(swapped));
}

TEST(Hashing, EmptyUnreadableAndLinkedFiles)
{
    LogCapture log;
    FakeScanFileSystem fs;
    fs.addFile("/empty", "");
    fs.addFile("/locked", pattern(10));
    fs.find("/locked")->unreadable = true;
    fs.addFile("/real", pattern(10));
    fs.addLink("/link", "/real");
    algorithm hasher(fs);

    fileAttrbItem empty = recordOf(fs, "/empty");
    EXPECT_FALSE(hasher.getMD5(empty));
    EXPECT_EQ(empty.md5, 0u);

    fileAttrbItem locked = recordOf(fs, "/locked");
    EXPECT_FALSE(hasher.getMD5_1K(locked));
    EXPECT_FALSE(hasher.getMD5(locked));
    EXPECT_EQ(locked.md5_1k, 0u);
    EXPECT_EQ(locked.md5, 0u);
    // Exactly two lines, in the order of the two calls above: the first-KiB read and the whole
    // read word their message differently. The empty file failed earlier without logging.
    EXPECT_EQ(log.lines, (QStringList{"open file:/locked failed", "open file failed:/locked"}));
    EXPECT_EQ(hasher.getFileSize("/locked"), 0u);

    // A link is never read through.
    fileAttrbItem link("/link", fs.status("/real", false), true);
    // The record pairs the path of the link with the status of its target, so the refusal cannot
    // come from the listed status alone.
    EXPECT_FALSE(hasher.getMD5(link));
}

TEST(Hashing, ReadsARealFileThroughTheLinuxBackend)
{
    QTemporaryDir dir(QDir::currentPath() + "/hash-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QByteArray content = pattern(algorithm::bufferSize + 5);
    const QString path = dir.filePath("file.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ScanFileSystem& fs = systemScanFiles();
    fileAttrbItem item(QFile::encodeName(path), fs.status(QFile::encodeName(path), false), true);
    EXPECT_EQ(item.fileSize, quint64(content.size()));
    algorithm hasher(fs);
    ASSERT_TRUE(hasher.getMD5_1K(item));
    ASSERT_TRUE(hasher.getMD5(item));
    EXPECT_EQ(item.md5_1k, crcOf(content.left(1024)));
    EXPECT_EQ(item.md5, crcOf(content));
    EXPECT_EQ(hasher.getFileSize(QFile::encodeName(path)), quint64(content.size()));
}

TEST(Hashing, MatchingComparesTheBytesBehindEqualChecksums)
{
    FakeScanFileSystem fs;
    const QByteArray photo = pattern(2048, 5);
    fs.addFile("/photo", photo);
    fs.addFile("/twin", CrcTwin::twinOf(photo));
    fs.addFile("/copy", photo);
    auto record = [&](const QByteArray& path) { return std::make_shared<fileAttrbItem>(recordOf(fs, path)); };
    const FileItemPtr reference = record("/photo");
    const FileItemPtr twin = record("/twin");
    const FileItemPtr copy = record("/copy");
    algorithm hasher(fs);
    std::vector<FileItemPtr> sameSize{twin, copy};
    std::vector<FileItemPtr> out;
    // Matches move from the candidates into out, with the reference added last; the twin stays
    // behind for a later round.
    EXPECT_TRUE(hasher.findFileWithMd5(sameSize, out, reference));
    EXPECT_EQ(out, (std::vector<FileItemPtr>{copy, reference}));
    EXPECT_EQ(sameSize, std::vector<FileItemPtr>{twin});
    EXPECT_EQ(twin->md5, reference->md5); // the checksums alone would have taken it
}
