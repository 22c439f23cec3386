/*
 * Checks the pure decoding behind the SMART reader, with no device involved. It covers cutting a
 * record out of a data block, joining and trimming its six raw bytes by attribute id, reading the
 * SMART bits of the identify data, and finding the disk name in a device path. The inputs are
 * built by hand, byte by byte, so byte order and offsets are part of what is checked.
 */
#include "Tab/LiSd/SmartAttributeBlock.h"

#include <gtest/gtest.h>

namespace {

// Needs at least six bytes in raw. The other fields get values that are not zero, so that one
// slipping into the raw value would show.
ata_smart_attribute attribute(uint8_t id, const QByteArray& raw)
{
    ata_smart_attribute a;
    a.id = id;
    a.current = 0x64;
    a.worst = 0x5A;
    a.reserved = 0x77;
    for (int i = 0; i < 6; ++i)
        a.raw[size_t(i)] = uint8_t(raw.at(i));
    return a;
}

} // namespace

TEST(SmartDecode, RawValuesCutToTheFormatOfTheirId)
{
    // The first raw byte is the lowest. For id 9, 10 27 00 00 01 00 joins to 0x000100002710, and
    // its low 24 bits, 0x2710, are 10000. For id 194 only the lowest byte counts, with its sign:
    // 0xE2 is 226 - 256 = -30.
    const struct {
        uint8_t id;
        const char* raw; // raw[0] .. raw[5]
        uint64_t rawValue;
        int32_t formatted;
    } cases[] = {
        {194, "2A0000000000", 0x2Aull, 42},
        {194, "E20000000000", 0xE2ull, -30},                 // a signed byte
        {194, "24000E003100", 0x0031000E0024ull, 36},        // current, minimum and maximum in one value
        {190, "FF0000000000", 0xFFull, -1},
        {9, "102700000100", 0x000100002710ull, 10000},       // raw[0..2]: raw[4] is cut off
        {240, "FFFFFFFF0000", 0xFFFFFFFFull, 0xFFFFFF},
        {5, "FFFF01000000", 0x01FFFFull, 0xFFFF},             // 16 bits
        {196, "0A0001000000", 0x01000Aull, 10},
        {3, "341201000000", 0x011234ull, 0x1234},
        {12, "000000800100", 0x0001'8000'0000ull, INT32_MIN}, // 32 bits, signed
        {1, "01020304FFFF", 0xFFFF04030201ull, 0x04030201},
    };
    for (const auto& c : cases) {
        const ata_smart_attribute a = attribute(c.id, QByteArray::fromHex(c.raw));
        EXPECT_EQ(ata_get_attr_raw_value(a), c.rawValue) << int(c.id) << " " << c.raw;
        EXPECT_EQ(ata_format_attr_raw_value(a), c.formatted) << int(c.id) << " " << c.raw;
    }
}

TEST(SmartDecode, TheFormatOfEachId)
{
    // Together with the table above, format 9 cuts to 16 bits, 11 to 24 bits, 18 to a signed byte
    // and 3 to 32 bits. Ids 0, 1, 12 and 255 share format 3.
    const std::pair<uint8_t, int> cases[] = {{3, 10}, {5, 9}, {196, 9}, {9, 11}, {240, 11}, {190, 18},
                                             {194, 18}, {12, 3}, {0, 3}, {1, 3}, {255, 3}};
    for (const auto& [id, format] : cases)
        EXPECT_EQ(get_default_raw_format(id), format) << int(id);
}

TEST(SmartDecode, RecordsAreTwelveBytesFromOffsetTwo)
{
    uint8_t block[512] = {};
    const uint8_t second[12] = {194, 0x22, 0x00, 0x64, 0x5A, 0x2A, 1, 2, 3, 4, 5, 0x77};
    std::memcpy(block + 2 + 12, second, 12);
    // Slots count from 0, so slot 29 starts at byte 2 + 29 * 12 = 350.
    block[2 + 29 * 12] = 9; // the last slot

    const ata_smart_attribute a = SmartAttributeBlock::recordAt(block, 1);
    EXPECT_EQ(a.id, 194);
    EXPECT_EQ(a.flags, 0x22);
    EXPECT_EQ(a.current, 0x64);
    EXPECT_EQ(a.worst, 0x5A);
    EXPECT_EQ(a.raw, (std::array<uint8_t, 6>{0x2A, 1, 2, 3, 4, 5}));
    EXPECT_EQ(a.reserved, 0x77);
    EXPECT_EQ(SmartAttributeBlock::recordAt(block, 29).id, 9);
    EXPECT_EQ(SmartAttributeBlock::recordAt(block, 0).id, 0);
}

TEST(SmartDecode, IdentifyWordsAnswerOnlyWhenMarkedValid)
{
    // Word 83 vouches for word 82, and word 87 for word 85: bit 15 must be clear and bit 14 set.
    // Otherwise the answer is 0xFFFFFFFF, meaning unknown, which a caller must not take for a yes.
    const struct {
        uint16_t word82, word83, word85, word87;
        uint32_t support, enabled;
    } cases[] = {
        {0x0001, 0x4000, 0x0001, 0x4000, 1, 1},
        {0x0000, 0x4000, 0x0000, 0x4000, 0, 0},
        {0x0001, 0xC000, 0x0001, 0x0000, 0xFFFFFFFF, 0xFFFFFFFF}, // bit 15 set; bit 14 clear
        {0x0001, 0x7FFF, 0x0001, 0x4001, 1, 1},
    };
    for (const auto& c : cases) {
        uint8_t identify[512] = {};
        // Identify words are stored low byte first, so word 82 fills bytes 164 and 165.
        auto put = [&](int word, uint16_t v) {
            identify[2 * word] = uint8_t(v);
            identify[2 * word + 1] = uint8_t(v >> 8);
        };
        put(82, c.word82);
        put(83, c.word83);
        put(85, c.word85);
        put(87, c.word87);
        EXPECT_EQ(ataSmartSupport(identify), c.support);
        EXPECT_EQ(ataIsSmartEnabled(identify), c.enabled);
    }
}

TEST(SmartDecode, TheBsdNameOfADevicePath)
{
    // The raw form rdisk0 becomes disk0, a partition suffix stays, and a path without such a name
    // gives an empty string.
    const std::pair<QString, QString> cases[] = {
        {"/dev/rdisk0", "disk0"}, {"/dev/disk0", "disk0"}, {"/dev/disk0s2", "disk0s2"},
        {"disk1", "disk1"},       {"/dev/sda", ""},        {"IOService:/AppleACPIPlatformExpert", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(bsdNameOfPath(path), name) << path.toStdString();
}
