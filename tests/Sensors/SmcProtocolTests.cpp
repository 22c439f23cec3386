/*
 * Checks the 80-byte parameter block exchanged with the SMC and the read functions built on it,
 * using a fake transport that keeps the raw input blocks it receives. The block tests compare
 * fields with hand-written bytes in both directions. The reader tests look at both ends of a read:
 * the commands found in smc.inputs, and the code and values handed to the caller. Reading a key
 * takes two calls, information first and bytes second, so a block's place in inputs tells which
 * step it belongs to.
 */
#include "support/FakeSmcTransport.h"

#include "Tab/LiSd/SmcKeyReader.h"
#include "Tab/LiSd/SmcParamBlock.h"

#include <gtest/gtest.h>

using namespace SmcKeyReader;

namespace {

// Spaced hex text makes a failed comparison show which byte differs.
QByteArray hex(const QByteArray& bytes) { return bytes.toHex(' '); }

// The QByteArray copies the packed bytes, so the result outlives the local array it is made from.
QByteArray packed(const SMCParamBlock& block)
{
    const auto bytes = block.pack();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), SMCParamBlock::kSize);
}

} // namespace

TEST(SmcParamBlock, PacksEveryFieldAtItsOffsetInTheMachinesOrder)
{
    SMCParamBlock block;
    block.key = smcKeyOfText(QStringLiteral("TC0P"));
    block.dataSize = 2;
    block.dataType = smcKeyOfText(QStringLiteral("sp78"));
    block.dataAttributes = 0x90;
    block.result = 0x84;
    block.command = SMCParamBlock::kReadBytes;
    block.index = 0x01020304;
    block.bytes[0] = 0x2A;
    block.bytes[1] = 0x80;
    block.bytes[31] = 0xFF;

    // Everything not set below must stay zero, so the comparison also covers the gaps between
    // fields, such as offsets 4 to 27.
    QByteArray expected(80, '\0');
    // Numbers are stored low byte first: the key 0x54433050 becomes 50 30 43 54.
    expected.replace(0, 4, QByteArray::fromHex("50304354"));
    expected.replace(28, 4, QByteArray::fromHex("02000000"));
    expected.replace(32, 4, QByteArray::fromHex("38377073"));
    expected[36] = char(0x90);
    expected[40] = char(0x84);
    expected[42] = 5;
    expected.replace(44, 4, QByteArray::fromHex("04030201"));
    expected[48] = 0x2A;
    expected[49] = char(0x80);
    // The value bytes start at 48, so bytes[31] lands at 79, the last byte of the block.
    expected[79] = char(0xFF);
    EXPECT_EQ(hex(packed(block)), hex(expected));

    // Unpacking starts from the hand-written bytes, not from pack's output, so the same mistake in
    // both directions cannot cancel out.
    const SMCParamBlock back = SMCParamBlock::unpack(reinterpret_cast<const uint8_t*>(expected.constData()));
    EXPECT_EQ(back.key, 0x54433050u);
    EXPECT_EQ(back.dataSize, 2u);
    EXPECT_EQ(back.dataType, 0x73703738u);
    EXPECT_EQ(back.dataAttributes, 0x90);
    EXPECT_EQ(back.result, 0x84);
    EXPECT_EQ(back.command, 5);
    EXPECT_EQ(back.index, 0x01020304u);
    EXPECT_EQ(back.bytes[0], 0x2A);
    EXPECT_EQ(back.bytes[31], 0xFF);
}

// The first byte goes to the top eight bits: T, C, 0 and P are 54, 43, 30 and 50, which gives
// 0x54433050.
TEST(SmcParamBlock, KeysAreTheFirstFourUtf8BytesMostSignificantFirst)
{
    const struct {
        QString text;
        uint32_t key;
    } cases[] = {
        {QStringLiteral("#KEY"), 0x234B4559u},
        {QStringLiteral("sp78"), 0x73703738u},
        {QStringLiteral("ui32"), 0x75693332u},
        {QStringLiteral("TC0P"), 0x54433050u},
        {QStringLiteral("TC0PX"), 0x54433050u}, // only the first four bytes
        {QStringLiteral("T"), 0x54000000u},     // a short name is filled with zero bytes
        {QString(), 0u},
        {QStringLiteral("Té"), 0x54C3A900u}, // bytes of the UTF-8 form, not characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(smcKeyOfText(c.text), c.key) << c.text.toStdString();
    EXPECT_EQ(smcTextOfKey(0x54433050u), QStringLiteral("TC0P"));
    EXPECT_EQ(smcTextOfKey(0x234B4559u), QStringLiteral("#KEY"));
}

TEST(SmcKeyReader, ReadsAKeyWithItsInformationThenItsBytes)
{
    FakeSmcTransport smc({{"TC0P", "sp78", QByteArray::fromHex("2A80")}});
    SMCKeyValue value;
    ASSERT_EQ(SMCReadKey(smc, smcKeyOfText(QStringLiteral("TC0P")), value), 0u);

    // Must stop here on failure, since both inputs are indexed below.
    ASSERT_EQ(smc.inputs.size(), 2);
    // First the key information: the key at 0 in the machine's order and command 9.
    EXPECT_EQ(hex(smc.inputs[0].mid(0, 4)), "50 30 43 54");
    EXPECT_EQ(smc.inputs[0].at(42), 9);
    EXPECT_EQ(hex(smc.inputs[0].mid(28, 4)), "00 00 00 00");
    // Then the bytes: the same key, the size the first answer gave, command 5.
    EXPECT_EQ(hex(smc.inputs[1].mid(0, 4)), "50 30 43 54");
    EXPECT_EQ(smc.inputs[1].at(42), 5);
    EXPECT_EQ(hex(smc.inputs[1].mid(28, 4)), "02 00 00 00");

    EXPECT_EQ(value.key, 0x54433050u);
    EXPECT_EQ(value.dataSize, 2u);
    EXPECT_EQ(value.dataType, 0x73703738u);
    EXPECT_EQ(value.dataAttributes, 0x80u);
    EXPECT_EQ(value.bytes[0], 0x2A);
    EXPECT_EQ(value.bytes[1], 0x80);
}

TEST(SmcKeyReader, ARefusedCommandOrAFailedCallFailsTheRead)
{
    FakeSmcTransport smc({{"TC0P", "sp78", QByteArray::fromHex("2A80"), /*refused*/ true}});

    // Refused at the second command: the record holds the size, type and attributes only.
    SMCKeyValue value;
    EXPECT_EQ(SMCReadKey(smc, smcKeyOfText(QStringLiteral("TC0P")), value), 0xE00002BCu);
    EXPECT_EQ(value.dataSize, 2u);
    EXPECT_EQ(value.dataType, 0x73703738u);
    // The key stays zero although the size is filled in, so callers must go by the returned code
    // and not by a partly filled record.
    EXPECT_EQ(value.key, 0u);
    EXPECT_EQ(value.bytes[0], 0);

    // An unknown key is refused at the first.
    SMCKeyValue unknown;
    EXPECT_EQ(SMCReadKey(smc, smcKeyOfText(QStringLiteral("TZZZ")), unknown), 0xE00002BCu);
    EXPECT_EQ(unknown.dataSize, 0u);

    // The call's own code is answered as it is.
    smc.callResult = 0xE00002C2;
    // TC0P is still marked refused, yet the call's code is what comes back: a failed call takes
    // precedence over a refused command.
    EXPECT_EQ(SMCReadKey(smc, smcKeyOfText(QStringLiteral("TC0P")), value), 0xE00002C2u);
}

TEST(SmcKeyReader, CountsKeysAndReadsTheKeyAtAnIndex)
{
    // No #KEY entry is listed, so the fake answers the count itself from its two keys.
    FakeSmcTransport smc({{"TA0P", "sp78", QByteArray::fromHex("1E00")}, {"FNum", "ui8 ", QByteArray::fromHex("02")}});
    uint32_t count = 0;
    ASSERT_EQ(SMCReadKeysCount(smc, count), 0u);
    EXPECT_EQ(count, 2u);

    SMCKeyValue value;
    // Drops the blocks of the count read, so that first() below is the index command.
    smc.inputs.clear();
    ASSERT_EQ(SMCReadKeyAtIndex(smc, 1, value), 0u);
    EXPECT_EQ(smc.inputs.first().at(42), 8);
    EXPECT_EQ(hex(smc.inputs.first().mid(44, 4)), "01 00 00 00");
    EXPECT_EQ(smcTextOfKey(value.key), QStringLiteral("FNum"));
    EXPECT_EQ(value.dataType, FakeSmcTransport::codeOf("ui8 "));

    // Indexes start at zero: with two keys, 1 is the last and 2 is refused.
    EXPECT_EQ(SMCReadKeyAtIndex(smc, 2, value), 0xE00002BCu);
}

TEST(SmcKeyReader, AKeyCountOfAnotherTypeOrAFailedReadLeavesTheCallersCount)
{
    FakeSmcTransport smc({{"#KEY", "ui16", QByteArray::fromHex("0002")}});
    uint32_t count = 7;
    // The read itself succeeds, so the code is 0 although no count was stored. Starting from 7
    // shows this, as the key's bytes would have given 2.
    EXPECT_EQ(SMCReadKeysCount(smc, count), 0u);
    EXPECT_EQ(count, 7u);

    smc.callResult = SmcTransport::kError;
    EXPECT_EQ(SMCReadKeysCount(smc, count), SmcTransport::kError);
    EXPECT_EQ(count, 7u);
}
