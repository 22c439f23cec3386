#pragma once

#include <QtGlobal>
#include <cstddef>

// The duplicate finder's checksum: a 64-bit CRC with the polynomial 0xAD93D23594C935A9 (reflected
// 0x95AC9329AC4BC9B5), input and output reflected, starting from all ones and with no final XOR.
// The CRC of "123456789" is 0xCAA717168609F281.
//
// crc64_tab is the byte table of that polynomial (entry 1 is 0x7AD870C830358979, entry 128 is
// 0x95AC9329AC4BC9B5). The bulk of a buffer is folded with carry-less multiplication where the
// processor has it, else eight bytes at a time with tables derived from crc64_tab; both give the
// value of the byte-wise step crc = (crc >> 8) ^ crc64_tab[(crc ^ b) & 0xFF].
extern const quint64 crc64_tab[256];

class crc
{
public:
    crc() = delete;

    // The CRC of length bytes from all ones; 0 for a null buffer.
    static quint64 crc64(const unsigned char* buffer, quint32 length);
    // Continues runningCrc over length bytes, or starts from all ones when isHead is set. A null
    // buffer answers 0; a length of 0 answers the starting value.
    static quint64 crc64Buffer(const unsigned char* buffer, quint32 length, bool isHead, quint64 runningCrc);

    // The step itself, for any length: folds length bytes into value (no start, no final step).
    static quint64 update(quint64 value, const unsigned char* buffer, std::size_t length);

    static constexpr quint64 initialValue = ~quint64(0);
};

// The same two operations as free functions.
quint64 crc64(const unsigned char* buffer, quint32 length);
quint64 crc64Buffer(const unsigned char* buffer, quint32 length, bool isHead, quint64 runningCrc);
