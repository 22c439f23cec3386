#pragma once

#include "RightView/Duplicate/Tool/crc.h"

#include <QByteArray>

// A file's CRC twin: other bytes of the same size, the same first KiB and the same CRC-64 of the
// whole content. The checksum is affine over GF(2) in the input bits, so flipping bits of the last
// eight bytes moves it by a linear map of rank 64: one byte in the middle is changed, then the
// flips of the last eight bytes that undo that change's effect on the checksum are solved for.
namespace CrcTwin {

inline quint64 crcOf(const QByteArray& data)
{
    return crc::crc64(reinterpret_cast<const unsigned char*>(data.constData()), quint32(data.size()));
}

// original must hold more than 1,024 + 8 bytes.
inline QByteArray twinOf(const QByteArray& original)
{
    QByteArray twin = original;
    const qsizetype tail = twin.size() - 8;
    twin[(1024 + tail) / 2] = char(twin[(1024 + tail) / 2] ^ 0x5A);
    const quint64 base = crcOf(twin);

    // basis[p]: a combination of flips (mask over the 64 tail bits) whose effect has its highest
    // set bit at p.
    quint64 effectAt[64] = {};
    quint64 flipsAt[64] = {};
    for (int bit = 0; bit < 64; ++bit) {
        QByteArray flipped = twin;
        flipped[tail + bit / 8] = char(flipped[tail + bit / 8] ^ (1 << (bit % 8)));
        quint64 effect = crcOf(flipped) ^ base;
        quint64 flips = quint64(1) << bit;
        for (int p = 63; p >= 0 && effect; --p) {
            if (!((effect >> p) & 1))
                continue;
            if (effectAt[p] == 0) {
                effectAt[p] = effect;
                flipsAt[p] = flips;
                break;
            }
            effect ^= effectAt[p];
            flips ^= flipsAt[p];
        }
    }
    quint64 wanted = base ^ crcOf(original);
    quint64 flips = 0;
    for (int p = 63; p >= 0; --p)
        if ((wanted >> p) & 1) {
            wanted ^= effectAt[p];
            flips ^= flipsAt[p];
        }
    for (int bit = 0; bit < 64; ++bit)
        if ((flips >> bit) & 1)
            twin[tail + bit / 8] = char(twin[tail + bit / 8] ^ (1 << (bit % 8)));
    return twin;
}

} // namespace CrcTwin
