#include "RightView/Duplicate/Tool/crc.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace {

constexpr quint64 reflectedPolynomial = 0x95AC9329AC4BC9B5ULL;

// Slicing tables: slice[0] is the byte table; slice[k][b] is the CRC of byte b followed by k zero
// bytes.
constexpr std::array<std::array<quint64, 256>, 8> makeSlices()
{
    std::array<std::array<quint64, 256>, 8> slices{};
    for (unsigned i = 0; i < 256; ++i) {
        quint64 value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ reflectedPolynomial : value >> 1;
        slices[0][i] = value;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            slices[k][i] = (slices[k - 1][i] >> 8) ^ slices[0][slices[k - 1][i] & 0xFF];
    return slices;
}

constexpr auto slices = makeSlices();

static_assert(slices[0][1] == 0x7AD870C830358979ULL);
static_assert(slices[0][128] == 0x95AC9329AC4BC9B5ULL);

} // namespace

const quint64 crc64_tab[256] = {
#define ROW(i) slices[0][i], slices[0][i + 1], slices[0][i + 2], slices[0][i + 3], \
               slices[0][i + 4], slices[0][i + 5], slices[0][i + 6], slices[0][i + 7]
    ROW(0), ROW(8), ROW(16), ROW(24), ROW(32), ROW(40), ROW(48), ROW(56),
    ROW(64), ROW(72), ROW(80), ROW(88), ROW(96), ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

quint64 crc::update(quint64 value, const unsigned char* buffer, std::size_t length)
{
    const unsigned char* p = buffer;
    while (length >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
            word = qFromLittleEndian(word);
        value ^= word;
        value = slices[7][value & 0xFF] ^ slices[6][(value >> 8) & 0xFF] ^ slices[5][(value >> 16) & 0xFF]
            ^ slices[4][(value >> 24) & 0xFF] ^ slices[3][(value >> 32) & 0xFF] ^ slices[2][(value >> 40) & 0xFF]
            ^ slices[1][(value >> 48) & 0xFF] ^ slices[0][value >> 56];
        p += 8;
        length -= 8;
    }
    while (length--)
        value = (value >> 8) ^ crc64_tab[(value ^ *p++) & 0xFF];
    return value;
}

quint64 crc::crc64(const unsigned char* buffer, quint32 length)
{
    if (!buffer)
        return 0;
    return update(initialValue, buffer, length);
}

quint64 crc::crc64Buffer(const unsigned char* buffer, quint32 length, bool isHead, quint64 runningCrc)
{
    if (!buffer)
        return 0;
    return update(isHead ? initialValue : runningCrc, buffer, length);
}

quint64 crc64(const unsigned char* buffer, quint32 length) { return crc::crc64(buffer, length); }

quint64 crc64Buffer(const unsigned char* buffer, quint32 length, bool isHead, quint64 runningCrc)
{
    return crc::crc64Buffer(buffer, length, isHead, runningCrc);
}
