#include "RightView/Duplicate/Tool/crc.h"

#include <QtEndian>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define POMVEX_CRC_CLMUL 1
#endif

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

// The byte and word steps alone, for short buffers and the tails.
quint64 sliced(quint64 value, const unsigned char* p, std::size_t length)
{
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
        value = (value >> 8) ^ slices[0][(value ^ *p++) & 0xFF];
    return value;
}

#ifdef POMVEX_CRC_CLMUL

// Carry-less multiplication folds the buffer 64 bytes at a time in four 128-bit lanes. In the
// reflected order a 64-bit word's bit i stands for x^(63 - i), and a product of two such words read
// as 128 bits is x times the product of the polynomials, so a lane S = H x^64 + L advanced by N bits
// is H (x^(N+63) mod P) + L (x^(N-1) mod P) multiplied that way. The last lane is finished with the
// table, whose step with a start of 0 is exactly "times x^64 mod P".

// x^k mod P, as a reflected word.
constexpr quint64 powerMod(unsigned k)
{
    constexpr quint64 normalPolynomial = 0xAD93D23594C935A9ULL;
    quint64 r = 1;
    for (unsigned i = 0; i < k; ++i)
        r = (r << 1) ^ ((r >> 63) ? normalPolynomial : 0);
    quint64 reflected = 0;
    for (int bit = 0; bit < 64; ++bit)
        if (r & (quint64(1) << bit))
            reflected |= quint64(1) << (63 - bit);
    return reflected;
}

constexpr quint64 fold512High = powerMod(575), fold512Low = powerMod(511);
constexpr quint64 fold384High = powerMod(447), fold384Low = powerMod(383);
constexpr quint64 fold256High = powerMod(319), fold256Low = powerMod(255);
constexpr quint64 fold128High = powerMod(191), fold128Low = powerMod(127);

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i lane, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00), _mm_clmulepi64_si128(lane, constants, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) quint64 folded(quint64 value, const unsigned char* p, std::size_t length)
{
    auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i a0 = _mm_xor_si128(load(p), _mm_cvtsi64_si128(qint64(value)));
    __m128i a1 = load(p + 16);
    __m128i a2 = load(p + 32);
    __m128i a3 = load(p + 48);
    p += 64;
    length -= 64;
    const __m128i by512 = _mm_set_epi64x(qint64(fold512Low), qint64(fold512High));
    while (length >= 64) {
        a0 = _mm_xor_si128(fold(a0, by512), load(p));
        a1 = _mm_xor_si128(fold(a1, by512), load(p + 16));
        a2 = _mm_xor_si128(fold(a2, by512), load(p + 32));
        a3 = _mm_xor_si128(fold(a3, by512), load(p + 48));
        p += 64;
        length -= 64;
    }
    __m128i lane = _mm_xor_si128(fold(a0, _mm_set_epi64x(qint64(fold384Low), qint64(fold384High))),
                                 fold(a1, _mm_set_epi64x(qint64(fold256Low), qint64(fold256High))));
    lane = _mm_xor_si128(lane, fold(a2, _mm_set_epi64x(qint64(fold128Low), qint64(fold128High))));
    lane = _mm_xor_si128(lane, a3);
    const __m128i by128 = _mm_set_epi64x(qint64(fold128Low), qint64(fold128High));
    while (length >= 16) {
        lane = _mm_xor_si128(fold(lane, by128), load(p));
        p += 16;
        length -= 16;
    }
    unsigned char bytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), lane);
    return sliced(sliced(0, bytes, 16), p, length);
}

bool hasClmul()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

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
#ifdef POMVEX_CRC_CLMUL
    if (length >= 128 && hasClmul())
        return folded(value, buffer, length);
#endif
    return sliced(value, buffer, length);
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
