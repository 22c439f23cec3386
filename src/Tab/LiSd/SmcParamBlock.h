#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The system management controller's parameter block: 80 bytes, both the input and the output of
// every call. Multi-byte fields are in the machine's native order (little-endian), value bytes as
// the controller stores them (big-endian numbers).
//
//   0 key (4)   4 reserved (24)   28 dataSize (4)   32 dataType (4)   36 dataAttributes (1)
//   37 reserved (3)   40 result (1)   41 reserved (1)   42 command (1)   43 reserved (1)
//   44 index (4)   48 bytes (32)
struct SMCParamBlock {
    static constexpr int kSize = 80;
    static constexpr uint8_t kReadBytes = 5;   // read a key's value bytes
    static constexpr uint8_t kReadIndex = 8;   // the key at an index of the key table
    static constexpr uint8_t kReadKeyInfo = 9; // a key's size, type and attributes

    uint32_t key = 0;
    uint32_t dataSize = 0;
    uint32_t dataType = 0;
    uint8_t dataAttributes = 0;
    uint8_t result = 0;
    uint8_t command = 0;
    uint32_t index = 0;
    std::array<uint8_t, 32> bytes{};

    std::array<uint8_t, kSize> pack() const;
    static SMCParamBlock unpack(const uint8_t* block);
};

// What a key read hands back.
struct SMCKeyValue {
    uint32_t key = 0;
    uint32_t dataSize = 0;
    uint32_t dataType = 0;
    uint32_t dataAttributes = 0; // the attribute byte in the low eight bits
    std::array<uint8_t, 32> bytes{};
};

// A four-character code from the first four bytes of the text's UTF-8 form, the first byte most
// significant; a shorter text is filled up with zero bytes.
uint32_t smcKeyOfText(const QString& text);
// The four characters of a code, most significant byte first.
QString smcTextOfKey(uint32_t key);
