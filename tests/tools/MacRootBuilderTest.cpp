/*
 * Checks the two steps that turn a text into a Mac-shaped folder tree: the parser, which reads the
 * text into users and items, and the builder, which makes those items below a root folder. The
 * parser tests look at the parsed values or at the error text. The build tests go through
 * buildRoot, which runs both steps and hands back one error string, and then inspect the result on
 * disk with lstat, file reads and property-list reads. Line numbers in the expected errors count
 * from 1 and include the home line that most of these texts begin with.
 */
#include "MacRootBuilder.h"
#include "MacRootDescription.h"

#include "Platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::optional<MacRootDescription> parse(const QByteArray& text, QString* error)
{
    return MacRootDescription::parse(text, QDir::currentPath(), error);
}

// Builds the text into root; answers the mistake or the builder's error ("" on success).
QString buildRoot(const QByteArray& text, const QString& root)
{
    // Stays empty unless one of the two steps writes to it. What build returns is not passed on,
    // so callers tell success by the empty text alone.
    QString error;
    const std::optional<MacRootDescription> description = parse(text, &error);
    if (!description)
        return error;
    MacRootBuilder builder(*description);
    builder.build(root, &error);
    return error;
}

// A file that cannot be opened reads as empty, so a comparison of two results means something only
// once one of them is known to have bytes.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat, so a symbolic link is described itself and not what it points to. The check is an
// EXPECT because ASSERT needs a function returning void; after a failure the caller gets the
// zeroed struct.
struct stat statOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info;
}

// A scratch folder on the normal file system.
class MacRootBuild : public ::testing::Test
{
protected:
    // Must be declared before root, whose initializer reads its path. The folder and all in it go
    // when the fixture is destroyed, and each test gets a fixture of its own.
    QTemporaryDir scratch{QDir::currentPath() + QStringLiteral("/macroot-XXXXXX")};
    // Only a path: nothing exists there until a build makes it.
    QString root = scratch.path() + QStringLiteral("/root");
};

} // namespace

TEST(MacRootDescription, MistakesNameTheirLine)
{
    // Each message is a fragment of the expected error, not the whole of it.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"frob /x", "unknown keyword \"frob\""},
        {"file relative/path", "is not an absolute path"},
        {"file ~/../../etc/passwd", "has a \".\" or \"..\" part"},
        {"file ~ghost/notes.txt", "no home line for \"~ghost\""},
        {"file /", "names the root itself"},
        {"app /Applications/X.app", "app needs id="},
        {"app /Applications/X.app id=x colour=red", "app does not take \"colour=\""},
        {"file /x size=4Q", "\"4Q\" is not a size"},
        {"file /x size=1K text=a", "file takes size= or text=, not both"},
        {"file /x sparse", "sparse and seed= need size="},
        {"file /x text=\"open", "unterminated quote"},
        {"file /x mode=999", "mode must be octal"},
        {"file /x owner=nobody", "owner must be root"},
        {"home root uid=0", "uid must be a user id above 0"},
        {"home demo uid=502", "the home \"demo\" is declared twice"},
        {"home other uid=501", "the uid 501 is used twice"},
        {"file /Volumes/Other/x", "no volume line for \"Other\""},
        {"link /x /y", "link needs \"-> target\""},
        {"tool /opt/diskutil from=diskutil", "a tool lives in a folder under /usr"},
        {"plist /x.plist Count:int=many", "\"many\" is not a int"},
        {"plist /x.plist Count:colour=red", "unknown property-list type \"colour\""},
        {"systemversion Catalina", "is not a version"},
    };
    for (const auto& c : cases) {
        QString error;
        const QByteArray text = QByteArray("home demo uid=501\n") + c.line + "\n";
        EXPECT_FALSE(parse(text, &error)) << c.line;
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 2: ")) && error.contains(QString::fromUtf8(c.message)))
            << c.line << " -> " << qPrintable(error);
    }
}

// The home lines come last on purpose of the check: a path with ~ must resolve even when its home
// is declared further down.
TEST(MacRootDescription, ReadsQuotesEscapesHomesAndComments)
{
    QString error;
    const std::optional<MacRootDescription> description = parse(
        "# a comment\n"
        "app \"/Applications/Lumen Notes.app\" id=com.lumenworks.notes name=\"Lumen Notes\"  # why not\n"
        "file ~/Library/Logs/notes.log text=\"one \\\"two\\\"\\nthree\"\n"
        "file ~guest//Documents/x.txt size=2K\n"
        "file /var/log/system.log\n"
        "file $DARWIN_USER_CACHE_DIR/clang/ModuleCache/index\n"
        "home demo uid=501 admin\n"
        "home guest uid=502 gid=21\n",
        &error);
    ASSERT_TRUE(description) << qPrintable(error);
    ASSERT_EQ(description->users().size(), 2);
    EXPECT_TRUE(description->users().at(0).admin);
    EXPECT_FALSE(description->users().at(1).admin);
    EXPECT_EQ(description->users().at(1).gid, 21u);

    const QList<MacRootItem>& items = description->items();
    // The app and the four file lines; homes are counted under users instead. It is an ASSERT
    // because the at() calls below need these indexes to exist.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items.at(0).subject, QStringLiteral("/Applications/Lumen Notes.app"));
    EXPECT_EQ(items.at(0).options.value("name"), QStringLiteral("Lumen Notes"));
    // With two homes declared, the plain ~ stands for demo, the first of them.
    EXPECT_EQ(items.at(1).subject, QStringLiteral("/Users/demo/Library/Logs/notes.log"));
    EXPECT_EQ(items.at(1).options.value("text"), QStringLiteral("one \"two\"\nthree"));
    // The doubled slash in "~guest//Documents" is reduced to one.
    EXPECT_EQ(items.at(2).subject, QStringLiteral("/Users/guest/Documents/x.txt"));
    EXPECT_EQ(items.at(2).line, 4);
    // Written as on a Mac, made where a Mac keeps them.
    EXPECT_EQ(items.at(3).subject, QStringLiteral("/private/var/log/system.log"));
    EXPECT_EQ(items.at(4).subject, MacRootDescription::userFolder("demo") + QStringLiteral("/C/clang/ModuleCache/index"));
    EXPECT_TRUE(items.at(4).subject.startsWith(QStringLiteral("/private/var/folders/")));
}

TEST_F(MacRootBuild, ItemsLandWithTheirBytesOwnersAndModes)
{
    const QString error = buildRoot(
        "systemversion 11.7 build=20G817\n"
        "home demo uid=501 admin\n"
        "volume Backup\n"
        "app \"/Applications/Lumen Notes.app\" id=com.lumenworks.notes version=3.2 size=4K\n"
        "file ~/Library/Caches/com.lumenworks.notes/Cache.db size=3K\n"
        "file ~/Documents/photo.jpg size=2K seed=photo\n"
        "file \"~/Desktop/photo copy.jpg\" size=2K seed=photo\n"
        "file ~/Downloads/disk.dmg size=1G sparse\n"
        "file /Library/Logs/install.log text=\"done\\n\" mode=0640\n"
        "file /Volumes/Backup/.Trashes/501/old.zip size=1K\n"
        "link ~/Desktop/System -> /System/Library\n"
        "plist ~/Library/LaunchAgents/com.lumenworks.helper.plist Label=com.lumenworks.helper "
        "ProgramArguments:array=/bin/sh,-c,true RunAtLoad:bool=true\n",
        root);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);

    // Several of these are not items of the text but parents made on the way, such as Library with
    // 0700, or folders it never mentions, such as /private/tmp.
    const struct {
        const char* path;
        uid_t uid;
        mode_t mode;
    } owners[] = {
        {"/Users/demo", 501, 0755},
        {"/Users/demo/Library", 501, 0700},
        {"/Users/demo/Library/Caches/com.lumenworks.notes", 501, 0755},
        {"/Users/demo/Library/Caches/com.lumenworks.notes/Cache.db", 501, 0644},
        {"/Applications", 0, 0775},
        {"/Applications/Lumen Notes.app/Contents/MacOS/Lumen Notes", 0, 0755},
        {"/Library/Logs/install.log", 0, 0640},
        {"/Volumes/Backup/.Trashes", 0, 01333},
        {"/Volumes/Backup/.Trashes/501", 501, 0700},
        {"/private/tmp", 0, 01777},
    };
    for (const auto& o : owners) {
        const struct stat info = statOf(root + QLatin1String(o.path));
        EXPECT_EQ(info.st_uid, o.uid) << o.path;
        // The mask drops the file type and keeps the sticky bit: a folder with st_mode 041777
        // compares as 01777.
        EXPECT_EQ(info.st_mode & 07777, o.mode) << o.path;
    }

    const std::optional<QVariantMap> info =
        PropertyList::readDictionary(root + QStringLiteral("/Applications/Lumen Notes.app/Contents/Info.plist"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("CFBundleIdentifier").toString(), QStringLiteral("com.lumenworks.notes"));
    // The app line has no name=, so the executable's name is expected to come from the bundle,
    // "Lumen Notes.app".
    EXPECT_EQ(info->value("CFBundleExecutable").toString(), QStringLiteral("Lumen Notes"));
    EXPECT_EQ(info->value("CFBundleShortVersionString").toString(), QStringLiteral("3.2"));
    const std::optional<QVariantMap> version =
        PropertyList::readDictionary(root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->value("ProductName").toString(), QStringLiteral("macOS"));
    EXPECT_EQ(version->value("ProductVersion").toString(), QStringLiteral("11.7"));
    EXPECT_EQ(version->value("ProductBuildVersion").toString(), QStringLiteral("20G817"));
    const std::optional<QVariantMap> agent =
        PropertyList::readDictionary(root + QStringLiteral("/Users/demo/Library/LaunchAgents/com.lumenworks.helper.plist"));
    ASSERT_TRUE(agent);
    // An array value is split at its commas, so "/bin/sh,-c,true" gives three strings.
    EXPECT_EQ(agent->value("ProgramArguments").toStringList(), QStringList({"/bin/sh", "-c", "true"}));
    EXPECT_EQ(agent->value("RunAtLoad"), QVariant(true));

    // Sizes are exact; the same seed gives the same bytes, another seed other bytes; sparse files
    // take no room.
    const QByteArray photo = contents(root + QStringLiteral("/Users/demo/Documents/photo.jpg"));
    // Also guards the next comparison, which two unreadable files would pass as equal empty
    // arrays.
    EXPECT_EQ(photo.size(), 2048);
    EXPECT_EQ(photo, contents(root + QStringLiteral("/Users/demo/Desktop/photo copy.jpg")));
    // Cache.db has 3072 bytes; cutting it to 2048 makes the bytes differ and not merely the
    // lengths.
    EXPECT_NE(contents(root + QStringLiteral("/Users/demo/Library/Caches/com.lumenworks.notes/Cache.db")).left(2048), photo);
    const struct stat disk = statOf(root + QStringLiteral("/Users/demo/Downloads/disk.dmg"));
    EXPECT_EQ(disk.st_size, qint64(1) << 30);
    // st_blocks counts units of 512 bytes, so a file of 1 GiB may occupy less than 32 KiB here.
    EXPECT_LT(disk.st_blocks, 64);
    EXPECT_EQ(contents(root + QStringLiteral("/Library/Logs/install.log")), QByteArray("done\n"));

    // symLinkTarget answers an absolute path, resolving a relative target against the link's
    // folder. A link to an absolute /private/var would give that path without the root and fail
    // here.
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/var")).symLinkTarget(), root + QStringLiteral("/private/var"));
    // A link from the description, by contrast, keeps its target exactly as written, without the
    // root in front.
    EXPECT_EQ(QFile::symLinkTarget(root + QStringLiteral("/Users/demo/Desktop/System")), QStringLiteral("/System/Library"));
    // The home line gives no gid=, and 20 is expected in its place; the word admin on that line is
    // what puts demo into group 80 below.
    EXPECT_TRUE(contents(root + QStringLiteral("/.macroot/passwd")).contains("demo:*:501:20:demo:/Users/demo:"));
    EXPECT_TRUE(contents(root + QStringLiteral("/.macroot/group")).contains("admin:*:80:demo"));
}

TEST_F(MacRootBuild, NeverWritesThroughALink)
{
    // The description's own link leads out of the root: nothing may be made through it.
    const QString outside = scratch.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString error = buildRoot("home demo uid=501\n"
                                    "link ~/Library/Caches/escape -> " + outside.toUtf8() + "\n"
                                    "file ~/Library/Caches/escape/planted.txt text=x\n",
                                    root);
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3: "))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("is a link"))) << qPrintable(error);
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(MacRootBuild, ReplacesAnEarlierRootButNoOtherFolder)
{
    // Compared with QString(), which equals any empty string, so a failure prints the builder's
    // error.
    ASSERT_EQ(buildRoot("home demo uid=501\nfile ~/first.txt text=1\n", root), QString());
    ASSERT_EQ(buildRoot("home demo uid=501\nfile ~/second.txt text=2\n", root), QString());
    // The second build starts afresh: a file known only to the first description must be gone, not
    // merged with the new ones.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Users/demo/first.txt")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Users/demo/second.txt")));

    // A folder that is not a root is never emptied.
    const QString other = scratch.path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    // One file makes the folder non-empty and later shows whether the refused build touched it.
    QFile keep(other + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    const QString error = buildRoot("home demo uid=501\n", other);
    EXPECT_TRUE(error.contains(QStringLiteral("is not a Mac-shaped root"))) << qPrintable(error);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/keep.txt")));

    // Made twice in one description is a mistake, not a silent overwrite.
    const QString twice = buildRoot("home demo uid=501\nfile ~/a.txt text=1\nfile ~/a.txt text=2\n", root);
    EXPECT_TRUE(twice.startsWith(QStringLiteral("line 3: ")) && twice.contains(QStringLiteral("is made twice")))
        << qPrintable(twice);
}
