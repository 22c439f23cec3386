/*
 * Checks the CRC-64 routines, both the free functions and those of crc, against fixed values and
 * against a slow byte-by-byte reference that reads the same table. Since a wrong table would
 * mislead both sides alike, a few of its entries are pinned separately. The remaining tests cover
 * null and empty input, feeding a buffer in two parts, and the lengths and start offsets where a
 * word-wise loop could go wrong.
 */
#include "RightView/Duplicate/Tool/crc.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const unsigned char* bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

// The byte-wise step, as the checksum is defined.
quint64 byteWise(const QByteArray& data)
{
    // The register starts with all bits set and is not inverted at the end, so empty data gives
    // 0xFFFFFFFFFFFFFFFF.
    quint64 value = ~quint64(0);
    for (char c : data)
        value = (value >> 8) ^ crc64_tab[(value ^ quint8(c)) & 0xFF];
    return value;
}

} // namespace

TEST(Crc64, TableHoldsThePolynomialsRemainders)
{
    EXPECT_EQ(crc64_tab[0], 0u);
    EXPECT_EQ(crc64_tab[1], 0x7AD870C830358979ULL);
    // In a reflected table entry 128 is the polynomial itself: the single set bit is shifted down
    // seven times and leaves on the eighth, which folds the polynomial in once.
    EXPECT_EQ(crc64_tab[128], 0x95AC9329AC4BC9B5ULL);
    EXPECT_NE(crc64_tab[255], 0u);
}

TEST(Crc64, KnownValues)
{
    const struct {
        QByteArray data;
        quint64 crc;
    } cases[] = {
        {"123456789", 0xCAA717168609F281ULL},
        {"abc", 0xF10896EFC03E0514ULL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crc::crc64(bytes(c.data), quint32(c.data.size())), c.crc) << c.data.constData();
        EXPECT_EQ(crc64(bytes(c.data), quint32(c.data.size())), c.crc);
        // With true as third argument a new checksum starts and the last argument is ignored:
        // 12345 here and 0 below give the same result.
        EXPECT_EQ(crc::crc64Buffer(bytes(c.data), quint32(c.data.size()), true, 12345), c.crc);
        EXPECT_EQ(crc64Buffer(bytes(c.data), quint32(c.data.size()), true, 0), c.crc);
    }
}

TEST(Crc64, NullAndEmptyBuffers)
{
    const unsigned char one = 'x';
    EXPECT_EQ(crc::crc64(nullptr, 5), 0u);
    EXPECT_EQ(crc64(nullptr, 5), 0u);
    EXPECT_EQ(crc::crc64Buffer(nullptr, 5, true, 7), 0u);
    EXPECT_EQ(crc64Buffer(nullptr, 5, false, 7), 0u);
    EXPECT_EQ(crc::crc64(&one, 0), 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(crc::crc64Buffer(&one, 0, true, 7), 0xFFFFFFFFFFFFFFFFULL);
    // Continuing with no bytes returns the earlier value unchanged, whereas a null buffer gives 0
    // even then.
    EXPECT_EQ(crc::crc64Buffer(&one, 0, false, 7), 7u);
}

TEST(Crc64, WordFoldingEqualsTheByteStepAtEveryLengthAndAlignment)
{
    QByteArray data(300, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char& c : data)
        c = char(random.bounded(256));
    // Offsets 0 to 7 cover each position within an eight-byte word. As 7 and 8 share no factor,
    // the lengths 0, 7, 14, 21 and so on leave each possible remainder of trailing bytes.
    for (int offset = 0; offset < 8; ++offset)
        for (int length = 0; length + offset <= data.size(); length += 7) {
            const QByteArray part = data.mid(offset, length);
            ASSERT_EQ(crc::crc64(bytes(data) + offset, quint32(length)), byteWise(part)) << offset << " " << length;
        }
}

TEST(Crc64, SplitFeedGivesTheWholeBuffersCrc)
{
    QByteArray data(5000, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : data)
        c = char(random.bounded(256));
    const quint64 whole = crc::crc64(bytes(data), quint32(data.size()));
    // At 0 the first part is empty and hands on the starting value; at 5000 the second part is
    // empty and must return the first part's result.
    for (int split : {0, 1, 7, 8, 9, 1023, 1024, 4999, 5000}) {
        const quint64 head = crc::crc64Buffer(bytes(data), quint32(split), true, 0);
        const quint64 all = crc::crc64Buffer(bytes(data) + split, quint32(data.size() - split), false, head);
        EXPECT_EQ(all, whole) << split;
    }
}

TEST(Crc64, LongBuffersEqualTheByteStep)
{
    QByteArray data(70000, Qt::Uninitialized);
    QRandomGenerator random(99);
    for (char& c : data)
        c = char(random.bounded(256));
    for (int length : {127, 128, 129, 191, 200, 255, 256, 1000, 4096, 65537, 70000}) {
        const QByteArray part = data.left(length);
        EXPECT_EQ(crc::crc64(bytes(part), quint32(length)), byteWise(part)) << length;
        EXPECT_EQ(crc::crc64(bytes(data) + 3, quint32(length - 3)), byteWise(data.mid(3, length - 3))) << length;
    }
}
