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
