#include "Platform/PropertyList.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(PropertyList, XmlRoundTripKeepsEveryType)
{
    TempHome home;
    const QVariantMap value{
        {"text", QStringLiteral("废纸篓 & <x>")},
        {"flag", true},
        {"count", qint64(-5)},
        {"big", qint64(1) << 40},
        {"ratio", 0.5},
        {"bytes", QByteArray("\x00\x01\xff", 3)},
        {"when", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc())},
        {"list", QVariantList{QStringLiteral("a"), qint64(1)}},
        {"nested", QVariantMap{{"k", QStringLiteral("v")}}},
    };
    const QString path = home.file("x.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, value));
    const std::optional<QVariantMap> read = PropertyList::readDictionary(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, value);
}

TEST(PropertyList, ReadsBinaryAndRejectsGarbage)
{
    // "bplist00" holding the dictionary {a = 1}, as the platform writes it.
    const QByteArray binary = QByteArray::fromHex(
        "62706c6973743030d1010251611001080b0d000000000000010100000000000000030000000000000000000000000000000f");
    const std::optional<QVariant> parsed = PropertyList::parse(binary);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toMap().value("a").toLongLong(), 1);

    EXPECT_FALSE(PropertyList::parse(QByteArray("not a plist")));
    EXPECT_FALSE(PropertyList::parse(QByteArray()));
    EXPECT_FALSE(PropertyList::readFile(QStringLiteral("/nonexistent/file.plist")));
}

TEST(PropertyList, UnsupportedValueWritesNothing)
{
    TempHome home;
    const QString path = home.file("bad.plist");
    EXPECT_FALSE(PropertyList::writeFile(path, QVariantMap{{"p", QVariant::fromValue(QPoint(1, 2))}}));
    EXPECT_FALSE(QFile::exists(path));
}

namespace {

QByteArray bigEndian(quint64 value, int width)
{
    QByteArray bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// A binary property list of the given objects (each its marker and payload, with references two
// bytes wide), the first one on top.
QByteArray binaryList(const QList<QByteArray>& objects)
{
    QByteArray bytes("bplist00");
    QList<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(bytes.size());
        bytes += object;
    }
    const qsizetype table = bytes.size();
    for (qsizetype offset : offsets)
        bytes += bigEndian(quint64(offset), 4);
    bytes += QByteArray(6, '\0') + char(4) + char(2);
    return bytes + bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) + bigEndian(quint64(table), 8);
}

QByteArray reference(int index) { return bigEndian(quint64(index), 2); }

// Arrays nested levels deep, one inside the next, the innermost holding the integer 1.
QByteArray nestedXml(int levels)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + QByteArray("<array>").repeated(levels)
           + "<integer>1</integer>" + QByteArray("</array>").repeated(levels) + "</plist>\n";
}

QByteArray nestedBinary(int levels)
{
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(char(0xA1) + reference(i + 1));
    objects.append(QByteArray("\x10\x01", 2));
    return binaryList(objects);
}

int nestingOf(QVariant value)
{
    int depth = 0;
    while (value.typeId() == QMetaType::QVariantList) {
        ++depth;
        value = value.toList().value(0);
    }
    return depth;
}

} // namespace

TEST(PropertyList, NestingBeyondTheBoundIsUnreadableNotACrash)
{
    struct Case {
        int levels;
        bool readable;
    };
    for (const Case& c : {Case{512, true}, Case{513, false}, Case{10000, false}}) {
        for (const QByteArray& bytes : {nestedXml(c.levels), nestedBinary(c.levels)}) {
            const std::optional<QVariant> parsed = PropertyList::parse(bytes);
            ASSERT_EQ(parsed.has_value(), c.readable) << c.levels << " levels, " << bytes.left(8).constData();
            if (parsed) {
                EXPECT_EQ(nestingOf(*parsed), c.levels);
            }
        }
    }
    // Closing tags in comments or self-closed containers do not make a deep list look shallow.
    const QByteArray hidden = nestedXml(600).replace("<array><array>", "<array><!-- </array></array> --><array>");
    EXPECT_FALSE(PropertyList::parse(hidden));
    const QByteArray wide = "<plist version=\"1.0\"><array>" + QByteArray("<array/><dict></dict>").repeated(2000)
                            + "</array></plist>";
    ASSERT_TRUE(PropertyList::parse(wide));
    EXPECT_EQ(PropertyList::parse(wide)->toList().size(), 4000);

    // A 10,000-level file in place of the program's own file reads as no file.
    TempHome home;
    EXPECT_FALSE(PropertyList::readFile(home.writeFile("deep.plist", nestedXml(10000))));
}

TEST(PropertyList, NulCharactersInBinaryStringsAndKeys)
{
    // {"a" = "x\0y"}: the whole text, NUL included.
    const std::optional<QVariant> value = PropertyList::parse(QByteArray::fromHex(
        "62706c6973743030d10102516163007800000079080b0d0000000000000101000000000000000300000000000000000000000000000014"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toMap().value("a").toString(), QString::fromUtf16(u"x\0y", 3));

    // "\0" alone, 44 bytes.
    const std::optional<QVariant> alone = PropertyList::parse(QByteArray::fromHex(
        "62706c697374303061000008000000000000010100000000000000010000000000000000000000000000000b"));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->toString(), QString(QChar(0)));

    // {"\0" = 1}: a key holding NUL makes the list unreadable.
    EXPECT_FALSE(PropertyList::parse(QByteArray::fromHex(
        "62706c6973743030d101026100001001080b0e0000000000000101000000000000000300000000000000000000000000000010")));
    // Deeper down, after an ordinary key, and as "k\0".
    EXPECT_FALSE(PropertyList::parse(binaryList({char(0xA1) + reference(1),
                                                 char(0xD2) + reference(2) + reference(3) + reference(4) + reference(4),
                                                 QByteArray("\x51k", 2), QByteArray("\x62\x00k\x00\x00", 5),
                                                 QByteArray("\x10\x01", 2)})));
    // An XML list cannot carry one at all.
    const char xml[] = "<plist version=\"1.0\"><dict><key>a\0b</key><string>x</string></dict></plist>";
    EXPECT_FALSE(PropertyList::parse(QByteArray(xml, sizeof xml - 1)));
}

TEST(PropertyList, SharedObjectsCountedOncePerReferenceStayBounded)
{
    // levels arrays, each holding the next one twice: 2^(levels+1) - 1 values.
    auto doubling = [](int levels) {
        QList<QByteArray> objects;
        for (int i = 0; i < levels; ++i)
            objects.append(char(0xA2) + reference(i + 1) + reference(i + 1));
        objects.append(QByteArray("\x10\x01", 2));
        return binaryList(objects);
    };
    // 340 bytes standing for two million values.
    EXPECT_FALSE(PropertyList::parse(doubling(20)));

    // Sharing within the bound is read in full.
    const std::optional<QVariant> shared = PropertyList::parse(doubling(10));
    ASSERT_TRUE(shared);
    EXPECT_EQ(nestingOf(*shared), 10);
    EXPECT_EQ(shared->toList().size(), 2);
    EXPECT_EQ(shared->toList().value(1).toList().value(1).toList().size(), 2);

    // A reference loop is no list.
    EXPECT_FALSE(PropertyList::parse(binaryList({char(0xA1) + reference(1), char(0xA1) + reference(0)})));
}
