/*
 * Converts parameter blocks to and from 80 raw bytes, and key codes to and from text. Fields are
 * copied singly at fixed offsets, so the struct's own padding has no effect. pack and unpack must
 * agree on each offset.
 */
#include "Tab/LiSd/SmcParamBlock.h"

#include <QtEndian>
#include <cstring>

std::array<uint8_t, SMCParamBlock::kSize> SMCParamBlock::pack() const
{
    // Zero-filled so that the reserved gaps go out as 0.
    std::array<uint8_t, kSize> block{};
    qToLittleEndian<uint32_t>(key, block.data() + 0);
    qToLittleEndian<uint32_t>(dataSize, block.data() + 28);
    qToLittleEndian<uint32_t>(dataType, block.data() + 32);
    block[36] = dataAttributes;
    block[40] = result;
    block[42] = command;
    qToLittleEndian<uint32_t>(index, block.data() + 44);
    std::memcpy(block.data() + 48, bytes.data(), bytes.size());
    return block;
}

SMCParamBlock SMCParamBlock::unpack(const uint8_t* block)
{
    SMCParamBlock b;
    b.key = qFromLittleEndian<uint32_t>(block + 0);
    b.dataSize = qFromLittleEndian<uint32_t>(block + 28);
    b.dataType = qFromLittleEndian<uint32_t>(block + 32);
    b.dataAttributes = block[36];
    b.result = block[40];
    b.command = block[42];
    b.index = qFromLittleEndian<uint32_t>(block + 44);
    std::memcpy(b.bytes.data(), block + 48, b.bytes.size());
    return b;
}

uint32_t smcKeyOfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    uint32_t key = 0;
    // Earlier bytes move up by eight bits each round: "TC0P" becomes 0x54433050, "T" alone
    // 0x54000000.
    for (int i = 0; i < 4; ++i)
        key = key << 8 | (i < utf8.size() ? uint8_t(utf8[i]) : 0);
    return key;
}

QString smcTextOfKey(uint32_t key)
{
    // The explicit length below keeps zero bytes in the text.
    const char chars[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
    return QString::fromLatin1(chars, 4);
}
