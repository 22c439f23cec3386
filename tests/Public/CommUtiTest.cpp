/*
 * Checks a collection of helpers: size texts and their parsing, the size of a folder tree, the
 * system version, the user's name and folders, and network reachability. The size texts come in
 * several styles that differ in base, units and rounding, so each has its own table of boundary
 * values. Version and network tests replace the system's answer through static overrides, and the
 * locale and environment tests change process-wide settings; each of these has to be put back, or
 * tests that run later would see it.
 */
#include "Platform/NetworkReachability.h"
#include "Platform/SystemVersion.h"
#include "Public/CommUti.h"
#include "support/TempHome.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

// ---- Size texts ----

TEST(CommUtiSizeText, ConvertVolSpace)
{
    // The unit follows from the byte count before rounding, so 1048575 is still below the MB limit
    // and reads "1024.00 KB". There is no byte unit, which makes a single byte "0.00 KB", and none
    // above GB.
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 KB"},
        {1, "0.00 KB"},
        {1023, "1.00 KB"},
        {12800, "12.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1572864, "1.50 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        // Single precision: the count becomes the float 1079110528 (1.004999995 GB), so the text
        // reads 1.00 where a double quotient (1.0050000008) would read 1.01.
        {1079110534, "1.00 GB"},
        {1ULL << 40, "1024.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommUti::convertVolSpace(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(CommUtiSizeText, LonglongConvertVolSpaceAndDiskSize)
{
    // Unlike convertVolSpace, this takes a signed count, shows anything below 1024 as plain bytes,
    // negative numbers included, and goes on to TB. At 1099511627775, one byte short of a TB, the
    // text is still "1024.00 GB".
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 byte"},
        {1023, "1023 byte"},
        {-5, "-5 byte"},
        {1024, "1.00 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {1079110534, "1.00 GB"}, // the double quotient rounded to a float before formatting
        {1099511627775LL, "1024.00 GB"},
        {1099511627776LL, "1.00 TB"},
        {3LL << 40, "3.00 TB"},
    };
    // Both functions must give the same text, so one table serves the two.
    for (const auto& c : cases) {
        EXPECT_EQ(CommUti::longlongConvertVolSpace(c.bytes), QLatin1String(c.text)) << c.bytes;
        EXPECT_EQ(CommUti::longlongDiskSize(c.bytes), QLatin1String(c.text)) << c.bytes;
    }
}

TEST(CommUtiSizeText, VolSpaceFromString)
{
    // The text is parsed back only as precisely as it was written. A unit of "byte", an unknown
    // unit, a missing number and an empty text all give 0, so 0 does not tell a failure from a
    // real zero.
    const struct {
        QString text;
        quint64 bytes;
    } cases[] = {
        {QStringLiteral("1.50 MB"), 1572864},
        {QStringLiteral("12.50 KB"), 12800},
        {QStringLiteral("12.34 KB"), 12636}, // 12.34f × 1024 = 12636.16…, truncated
        {QStringLiteral("2.00 GB"), 2147483648ULL},
        {QStringLiteral("1.00 TB"), 1099511627776ULL},
        {QStringLiteral("0.00 KB"), 0},
        {QStringLiteral("512 byte"), 0},
        {QStringLiteral("1.50 XB"), 0},
        {QStringLiteral("KB"), 0},
        {QStringLiteral(""), 0},
        {QString(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommUti::volSpaceFromString(c.text), c.bytes) << c.text.toStdString();
}

TEST(CommUtiSizeText, TextsAndParseIgnoreTheUsersLocale)
{
    // Qt hands the user's locale to number formatting that follows it; size texts must not.
    const QLocale saved;
    // German writes a decimal comma, so a text that followed the locale would read "1,50 MB", and
    // parsing the point could fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = CommUti::convertVolSpace(1572864);
    const QString longText = CommUti::longlongConvertVolSpace(1572864);
    const quint64 parsed = CommUti::volSpaceFromString(QStringLiteral("1.50 MB"));
    // Put back before the checks, which need only the saved results.
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("1.50 MB"));
    EXPECT_EQ(longText, QStringLiteral("1.50 MB"));
    EXPECT_EQ(parsed, 1572864u);
}

// ---- Folder-tree size ----

TEST(CommUtiSizeOfFileRef, SumsFilesOfATree)
{
    TempHome home;
    const QString plain = home.writeFile("plain.bin", QByteArray(1234, 'x'));
    const QString empty = home.makeDir("empty");
    home.writeFile("tree/ten.txt", QByteArray(10, 'a'));
    home.writeFile("tree/sub/five.txt", QByteArray(5, 'b'));
    home.makeDir("tree/sub/emptier");

    // Only file contents count: folders add nothing, so the tree comes to 10 + 5 = 15 bytes. A
    // missing path and a null one give 0, the same as an empty folder.
    EXPECT_EQ(CommUti::sizeOfFileRef(plain), 1234u);
    EXPECT_EQ(CommUti::sizeOfFileRef(empty), 0u);
    EXPECT_EQ(CommUti::sizeOfFileRef(home.file("tree")), 15u);
    EXPECT_EQ(CommUti::sizeOfFileRef(home.file("missing")), 0u);
    EXPECT_EQ(CommUti::sizeOfFileRef(QString()), 0u);
}

TEST(CommUtiSizeOfFileRef, LinksCountAsThemselves)
{
    TempHome home;
    const QString big = home.writeFile("outside/big.bin", QByteArray(100000, 'x'));
    home.writeFile("outside/dir/inner.bin", QByteArray(50000, 'y'));
    home.writeFile("tree/own.bin", QByteArray(7, 'z'));
    // A link counts with its own size, the length of its target text, and is never followed.
    ASSERT_EQ(::symlink(big.toLocal8Bit().constData(), home.file("tree/fileLink").toLocal8Bit().constData()), 0);
    // A relative target counts by the text as stored, 14 characters here, and not by the full path
    // it leads to.
    ASSERT_EQ(::symlink("../outside/dir", home.file("tree/dirLink").toLocal8Bit().constData()), 0);
    // The target does not exist. Its 7 characters still count, since the link is measured without
    // being resolved.
    ASSERT_EQ(::symlink("nowhere", home.file("tree/dangling").toLocal8Bit().constData()), 0);
    // A hard link is met twice and counted twice.
    ASSERT_EQ(::link(home.file("tree/own.bin").toLocal8Bit().constData(),
                     home.file("tree/hard.bin").toLocal8Bit().constData()),
              0);

    // Following the links instead would add the 100000 and 50000 bytes outside the tree.
    const quint64 links = quint64(big.toLocal8Bit().size()) + quint64(qstrlen("../outside/dir")) + quint64(qstrlen("nowhere"));
    EXPECT_EQ(CommUti::sizeOfFileRef(home.file("tree")), 7u + 7u + links);
    // The link itself, asked for directly, is not followed either.
    EXPECT_EQ(CommUti::sizeOfFileRef(home.file("tree/dirLink")), quint64(qstrlen("../outside/dir")));
}

TEST(CommUtiSizeOfFileRef, DeepTreesHaveNoDepthLimit)
{
    // Two chains far deeper than the walker keeps folders open: coming back from the first, it must
    // climb through ".." to the folders it closed, and then walk the second one.
    TempHome home;
    // Each chain has 300 levels, and each level holds a 3-byte file "f" next to the folder "d"
    // that leads further down.
    for (const char* chain : {"one", "two"}) {
        QString level = home.file(QStringLiteral("deep/") + QLatin1String(chain));
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(QDir().mkpath(level));
            QFile file(level + QStringLiteral("/f"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(3, 'q'));
            file.close();
            level += QStringLiteral("/d");
        }
    }
    home.writeFile("deep/top.bin", QByteArray(1000, 'w'));
    // Two chains of 300 files with 3 bytes make 1800, and the file at the top adds 1000. A walker
    // that lost its way back would miss the second chain or the top file and come out lower.
    EXPECT_EQ(CommUti::sizeOfFileRef(home.file("deep")), 2u * 300u * 3u + 1000u);
}

TEST(CommUtiSizeOfFileRef, UnreadableFolderAddsNothingAndTheWalkGoesOn)
{
    // In the temporary folder, which the unprivileged user can reach whatever the build folder's
    // rights are.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sizeof-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // QTemporaryDir creates its folder for the owner alone, so without this the unprivileged user
    // could not even enter it and the size would be 0.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const QString root = dir.path() + QStringLiteral("/tree");
    // The locked folder has a readable one on either side by name, to show that the walk continues
    // after the failure.
    for (const char* folder : {"/a", "/locked", "/z"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1String(folder)));
    const auto write = [&](const char* name, int size) {
        QFile file(root + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'v'));
    };
    write("/a/visible.bin", 40);
    write("/locked/hidden.bin", 900);
    write("/z/visible.bin", 2);
    // With no rights left, the folder can be neither listed nor entered. The rights have to be
    // given back after the measurement so that the temporary folder can be cleaned up.
    ASSERT_EQ(::chmod((root + QStringLiteral("/locked")).toLocal8Bit().constData(), 0), 0);

    // As root every folder is readable: measure as an unprivileged user in a child process, whose
    // exit status carries the size.
    const int size = runAsNobody([&] { return int(std::min<quint64>(CommUti::sizeOfFileRef(root), 249)); });
    ::chmod((root + QStringLiteral("/locked")).toLocal8Bit().constData(), 0755);
    // The two visible files, 40 + 2 bytes. Had the hidden 900 been counted, the result would be
    // capped at 249, which still fits into an exit status and cannot wrap round to look like a
    // correct size.
    EXPECT_EQ(size, 42);
}

// ---- System version ----

class CommUtiSystemVersion : public ::testing::Test
{
protected:
    // Runs after each test of this fixture, even one that an ASSERT ended early, so no chosen
    // version outlives its test.
    void TearDown() override { SystemVersion::setOverride(std::nullopt); }
};

TEST_F(CommUtiSystemVersion, JoinsMajorAndTwoDigitMinor)
{
    // The joined number is major × 100 + minor, without the bug fix: 11.2 gives 1102 and 10.9
    // gives 1009. Numbers therefore compare in version order, which plain joining of the digits
    // (112 and 109 against 1014) would break.
    const struct {
        SystemVersionTriple version;
        int joined;
    } cases[] = {
        {{10, 14, 6}, 1014}, {{11, 2, 0}, 1102}, {{10, 9, 5}, 1009},
        {{10, 15, 7}, 1015}, {{13, 0, 0}, 1300}, {{10, 13, 6}, 1013},
    };
    for (const auto& c : cases) {
        SystemVersion::setOverride(c.version);
        EXPECT_EQ(CommUti::getSystemVersion(), c.joined) << c.version.major << "." << c.version.minor;
        // The separate parts must arrive uncapped: 10.14.6 gives a minor of 14, although the
        // binary-coded form has room for one digit only.
        int major = 0, minor = 0, bugFix = 0;
        CommUti::getSystemVersionMajorMinorBugFix(&major, &minor, &bugFix);
        EXPECT_EQ((SystemVersionTriple{major, minor, bugFix}), c.version);
    }
    CommUti::getSystemVersionMajorMinorBugFix(nullptr, nullptr, nullptr); // every out-pointer is optional
}

TEST_F(CommUtiSystemVersion, OldSystemsAreDecodedFromBinaryCodedDecimal)
{
    // 10.3.9 still fits the binary-coded answer, which is then decoded rather than asked for again.
    SystemVersion::setOverride(SystemVersionTriple{10, 3, 9});
    int major = 0, minor = 0, bugFix = 0;
    CommUti::getSystemVersionMajorMinorBugFix(&major, &minor, &bugFix);
    EXPECT_EQ((SystemVersionTriple{major, minor, bugFix}), (SystemVersionTriple{10, 3, 9}));

    // The upper two hexadecimal digits are read as a decimal major, the next digit is the minor
    // and the last the bug fix: 0x0921 is 9.2.1. The last digit is not limited to 9, so 0x103F
    // gives a bug fix of 15.
    const struct {
        quint32 bcd;
        SystemVersionTriple version;
    } cases[] = {{0x1039, {10, 3, 9}}, {0x1000, {10, 0, 0}}, {0x103F, {10, 3, 15}}, {0x0921, {9, 2, 1}}};
    for (const auto& c : cases) {
        SystemVersionTriple decoded{0, 0, 0};
        CommUti::decodeSystemVersionBcd(c.bcd, &decoded.major, &decoded.minor, &decoded.bugFix);
        EXPECT_EQ(decoded, c.version) << std::hex << c.bcd;
    }
}

// ---- User name and folder tables ----

TEST(CommUtiUser, UserNameComesFromThePasswordDatabaseNotTheEnvironment)
{
    // The expected name comes from the account of the real user ID, the same database the function
    // has to consult. The entry belongs to the C library and is not freed here.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QByteArray saved = qgetenv("USER");
    // A false name first and then no variable at all: neither may change the answer, so the
    // function cannot be using USER even as a fallback.
    qputenv("USER", "someone-else");
    const QString name = CommUti::userName();
    qunsetenv("USER");
    const QString nameWithoutUser = CommUti::userName();
    qputenv("USER", saved);
    EXPECT_EQ(name, QString::fromLocal8Bit(entry->pw_name));
    EXPECT_EQ(nameWithoutUser, QString::fromLocal8Bit(entry->pw_name));
}

TEST(CommUtiUser, FolderTablesUserDomainFirst)
{
    TempHome home;
    // The expected user paths start at the fixture's folder, which stands in for the home folder
    // while the fixture lives.
    const QString h = home.path();
    EXPECT_EQ(CommUti::applicationPaths(),
              (QStringList{h + "/Applications", "/Applications", h + "/Desktop", h + "/Downloads"}));
    EXPECT_EQ(CommUti::widgetPaths(), (QStringList{h + "/Library/Widgets", "/Library/Widgets"}));
    EXPECT_EQ(CommUti::preferencePanePaths(), (QStringList{h + "/Library/PreferencePanes", "/Library/PreferencePanes"}));

    const QStringList names{"Address Book Plug-Ins", "Contextual Menu Items", "Dictionaries", "iTunes", "Spotlight",
                            "Screen Savers", "QuickLook", "QuickTime", "Internet Plug-Ins", "Safari"};
    // The order is part of the check: ten names under the user's library, the same ten under the
    // system's, and only then the two Input Methods folders, 22 paths in all.
    QStringList expected;
    for (const QString& library : {h + "/Library", QStringLiteral("/Library")})
        for (const QString& name : names)
            expected.append(library + "/" + name);
    expected << h + "/Library/Input Methods" << "/Library/Input Methods";
    EXPECT_EQ(CommUti::pluginPaths(), expected);
}

TEST(CommUtiNetwork, FollowsTheDefaultRoute)
{
    NetworkReachability::setOverride(true);
    EXPECT_TRUE(CommUti::isCanBeUseNetWork());
    NetworkReachability::setOverride(false);
    EXPECT_FALSE(CommUti::isCanBeUseNetWork());
    // Clears the override so that later tests get the system's own answer again.
    NetworkReachability::setOverride(std::nullopt);
}

TEST(CommUtiTest, LeftoverSizeTextsAreThousandBasedAndOthersUseTheCommonText)
{
    // Leftover sizes step by 1000 and round before the unit is settled: 999499 stays "999 KB",
    // while 999500 would round to 1000 KB and so becomes "1 MB". KB has no decimals, MB up to one
    // and GB up to two, with trailing zeros dropped: 1560000 reads "1.6 MB" and 1234567890 reads
    // "1.23 GB", but 1000000 just "1 MB".
    const struct {
        quint64 bytes;
        bool residual;
        const char* text;
    } cases[] = {
        {0, true, "0 Byte"},
        {1, true, "1 Byte"},
        {999, true, "999 Byte"},
        {1000, true, "1 KB"},
        {1499, true, "1 KB"},
        {1500, true, "2 KB"},
        {999499, true, "999 KB"},
        {999500, true, "1 MB"},
        {1000000, true, "1 MB"},
        {1560000, true, "1.6 MB"},
        {1234567890, true, "1.23 GB"},
        {5000000000000ULL, true, "5 TB"},
        {1024, false, "1.00 KB"},
        {0, false, "0.00 KB"},
    };
    // The residual flag picks the function under test, so the last two rows show the common
    // 1024-based text beside the leftover one: 0 is "0 Byte" in one and "0.00 KB" in the other.
    for (const auto& c : cases)
        EXPECT_EQ(c.residual ? CommUti::convertLeftoverSpace(c.bytes) : CommUti::convertVolSpace(c.bytes), QString(c.text))
            << c.bytes;
}
