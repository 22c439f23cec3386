/*
 * Checks that reading and writing the program's own files touches nothing but regular files, even
 * where a link, pipe, device or folder has taken the file's place. The tests set up such entries
 * in a temporary home, call OwnFile, then look at the entry itself and at the files a link could
 * have led to. Calls that could block run under a time limit, so a hang becomes a failure.
 */
#include "Platform/OwnFile.h"

#include "support/HostileEntries.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one. Opening follows
    // links, so callers check the entry's type separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Uses lstat, so a link's own mode is reported and not its target's. A missing entry gives 0.
mode_t permissions(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

TEST(OwnFile, ReadsOnlyARegularFileWithinTheCap)
{
    TempHome home;
    const QString document = home.writeFile("Documents/Keep.txt", "my document");
    ASSERT_TRUE(makeLink(document, home.file("own/link-to-document")));
    ASSERT_TRUE(makeLink("/dev/zero", home.file("own/link-to-zero")));
    ASSERT_TRUE(makeFifo(home.file("own/fifo")));
    home.makeDir("own/folder");
    home.writeFile("own/ten", "0123456789");
    home.writeFile("own/empty");

    struct Case {
        const char* entry;
        qint64 cap;
        // No value means the read is refused; an empty array is a successful read of an empty
        // file.
        std::optional<QByteArray> expected;
    };
    // The cap is inclusive: ten bytes pass with 10 and fail with 9. The linked document has 11
    // bytes, far below its cap of 1000, so its refusal is due to the link. The /proc file shows
    // that the reported size is not enough and the bytes read must be counted too.
    const Case cases[] = {
        {"own/ten", 10, QByteArray("0123456789")},
        {"own/ten", 9, std::nullopt}, // one byte too many
        {"own/empty", 0, QByteArray("")},
        {"own/link-to-document", 1000, std::nullopt},
        {"own/link-to-zero", 1000, std::nullopt},
        {"own/fifo", 1000, std::nullopt}, // answered at once, not waiting for a writer
        {"own/folder", 1000, std::nullopt},
        {"own/missing", 1000, std::nullopt},
        {"/dev/zero", 1000, std::nullopt},
        {"/proc/self/status", 5, std::nullopt}, // says 0 bytes, holds more
    };
    for (const Case& c : cases) {
        const QString path = c.entry[0] == '/' ? QString::fromLatin1(c.entry) : home.file(c.entry);
        std::optional<QByteArray> read;
        ASSERT_TRUE(finishesWithin(5000, path, [&] { read = OwnFile::readOwnFile(path, c.cap); })) << c.entry;
        EXPECT_EQ(read, c.expected) << c.entry;
    }
}

TEST(OwnFile, AWriteReplacesTheEntryAndNeverWritesThroughIt)
{
    TempHome home;
    const QString document = home.writeFile("Documents/Keep.txt", "my document");
    const QString own = home.makeDir("own");
    ASSERT_FALSE(home.writeFile("own/regular", "old").isEmpty());
    ASSERT_TRUE(makeLink(document, own + "/link-to-document"));
    // A write that followed this link would create Documents/new.txt, which is checked for after
    // the loop.
    ASSERT_TRUE(makeLink(home.file("Documents/new.txt"), own + "/dangling-link"));
    ASSERT_TRUE(makeFifo(own + "/fifo"));

    for (const char* entry : {"missing", "regular", "link-to-document", "dangling-link", "fifo"}) {
        const QString path = own + "/" + entry;
        bool written = false;
        ASSERT_TRUE(finishesWithin(5000, path, [&] { written = OwnFile::writeOwnFile(path, "new"); })) << entry;
        EXPECT_TRUE(written) << entry;
        // The type is checked as well as the contents, since contents() would read "new" through a
        // link too.
        EXPECT_EQ(entryType(path), S_IFREG) << entry;
        EXPECT_EQ(contents(path), "new") << entry;
    }
    EXPECT_EQ(contents(document), "my document");
    EXPECT_FALSE(exists(home.file("Documents/new.txt")));
    // Nothing else is left in the folder: no temporary file.
    EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
}

TEST(OwnFile, AReplacedFileKeepsItsPermissionsAndAFailedWriteChangesNothing)
{
    TempHome home;
    const QString secret = home.writeFile("own/secret", "old");
    // Writing puts a new file in the old one's place, so this mode survives only if it is carried
    // over.
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_TRUE(OwnFile::writeOwnFile(secret, "new"));
    EXPECT_EQ(permissions(secret), 0600u);
    EXPECT_EQ(contents(secret), "new");

    // A folder in the way is not replaced; the folder it is in must exist.
    const QString folder = home.makeDir("own/folder");
    home.writeFile("own/folder/inside", "x");
    EXPECT_FALSE(OwnFile::writeOwnFile(folder, "new"));
    EXPECT_EQ(entryType(folder), S_IFDIR);
    EXPECT_FALSE(OwnFile::writeOwnFile(home.file("no-such-folder/file"), "new"));
    // Nor is the folder followed when it has been swapped for a link.
    const QString document = home.writeFile("Documents/Keep/file", "my document");
    // Documents/Keep holds a file of the same name, so following the link would overwrite the
    // document.
    ASSERT_TRUE(makeLink(home.file("Documents/Keep"), home.file("swapped")));
    EXPECT_FALSE(OwnFile::writeOwnFile(home.file("swapped/file"), "new"));
    EXPECT_EQ(contents(document), "my document");
    EXPECT_EQ(QDir(home.file("Documents/Keep")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"file"});
    // A path ending in a slash names no file. The listing below also shows that the failed writes
    // left no temporary file behind.
    EXPECT_FALSE(OwnFile::writeOwnFile(home.file("own/"), "new"));
    EXPECT_EQ(QDir(home.file("own")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"folder", "secret"}));
}
