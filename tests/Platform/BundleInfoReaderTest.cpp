/*
 * Checks how the identifier and the dictionary of an app bundle are read from its
 * Contents/Info.plist, and which files the reader refuses to read at all. Both tests build their
 * files in a TempHome of their own and call the static readers on them. A refusal shows as an
 * empty string or a false result, so there is no error object to inspect.
 */
#include "Platform/BundleInfoReader.h"
#include "Platform/PropertyList.h"
#include "support/BundleFixture.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(BundleInfoReaderTest, ReadsTheIdentifierFromContentsInfoPlist)
{
    TempHome home;
    const QString bundle = writeBundle(home.file("Example.app"), "com.example.app", "Example");
    EXPECT_EQ(BundleInfoReader::bundleIdentifier(bundle), "com.example.app");
    EXPECT_EQ(BundleInfoReader::infoDictionary(bundle)->value("CFBundleName"), "Example");
    EXPECT_EQ(BundleInfoReader::bundleIdentifier(writeBundle(home.file("Blank.app"), QString())), QString());
    // The identifier is the integer 12 here: a value of the wrong type has to count as no
    // identifier and not come back converted to "12".
    home.writeFile("Odd.app/Contents/Info.plist", PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", 12}}));
    EXPECT_EQ(BundleInfoReader::bundleIdentifier(home.file("Odd.app")), QString());
}

// Property lists in bundles and containers are written by whoever can write the home folder.
TEST(BundleInfoReaderTest, ReadsOnlyBoundedRegularFiles)
{
    TempHome home;
    const QByteArray small = PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", "com.example.app"}});
    const QString plain = home.writeFile("plain.plist", small);
    QFile::link(plain, home.file("link.plist"));
    ::mkfifo(QFile::encodeName(home.file("pipe.plist")).constData(), 0600); // opening must not block
    QByteArray padded = small;
    // Spaces between tags leave the XML well-formed, while the data grows to maxPropertyListBytes
    // plus the size of small, which is over the limit in any case.
    padded.insert(padded.indexOf("<dict>"), QByteArray(BundleInfoReader::maxPropertyListBytes, ' '));
    home.writeFile("huge.plist", padded);
    ASSERT_TRUE(PropertyList::parse(padded)); // too big, not malformed

    // The second argument decides about a link at the end of the path: the same link.plist is read
    // with true and refused with false.
    EXPECT_TRUE(BundleInfoReader::readDictionaryFile(plain, false));
    EXPECT_TRUE(BundleInfoReader::readDictionaryFile(home.file("link.plist"), true));
    EXPECT_FALSE(BundleInfoReader::readDictionaryFile(home.file("link.plist"), false));
    EXPECT_FALSE(BundleInfoReader::readDictionaryFile(home.file("pipe.plist"), true));
    EXPECT_FALSE(BundleInfoReader::readDictionaryFile(home.file("huge.plist"), true));
    EXPECT_FALSE(BundleInfoReader::readDictionaryFile(home.file("missing.plist"), true));
}
