#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The SMART data block (the 512-byte answer of the drive's read-data command) and its attribute
// table: 30 records of 12 bytes from offset 2. Pure decoding, no device.
struct ata_smart_attribute {
    uint8_t id = 0; // 0 marks an empty slot
    uint16_t flags = 0;
    uint8_t current = 0;
    uint8_t worst = 0;
    std::array<uint8_t, 6> raw{};
    uint8_t reserved = 0;
};

namespace SmartAttributeBlock {

constexpr int kBlockSize = 512;
constexpr int kTableOffset = 2;
constexpr int kRecordSize = 12;
constexpr int kRecordCount = 30;

// The record at a table slot (0 to 29) of a 512-byte block.
ata_smart_attribute recordAt(const uint8_t* block, int slot);

} // namespace SmartAttributeBlock

// The raw value by the byte-order string "543210": the six raw bytes as a little-endian 48-bit
// number (raw[0] least significant).
uint64_t ata_get_attr_raw_value(const ata_smart_attribute& attribute);
// The raw-value format of an attribute id: 3 → 10; 5, 196 → 9; 9, 240 → 11; 190, 194 → 18;
// every other id 3.
int get_default_raw_format(uint8_t id);
// The raw value cut to its format: 9 and 10 the low 16 bits, 11 and 12 the low 24 bits, 18 the low
// byte as a signed byte, any other the low 32 bits as a signed 32-bit number.
int32_t ata_format_attr_raw_value(const ata_smart_attribute& attribute);

// On the 256 little-endian words of the drive's IDENTIFY DEVICE data: whether SMART is supported
// (word 82 bit 0) and whether it is switched on (word 85 bit 0), each 1 or 0, or 0xFFFFFFFF when
// the word that marks them valid (83, respectively 87: bits 15 and 14 are 0 and 1) does not.
uint32_t ataSmartSupport(const uint8_t* identify);
uint32_t ataIsSmartEnabled(const uint8_t* identify);

// The BSD name a device path names: "/dev/rdisk0" and "/dev/disk0" name "disk0", a path beginning
// with "disk" is the name itself; anything else names none (it is a registry path).
QString bsdNameOfPath(const QString& path);
