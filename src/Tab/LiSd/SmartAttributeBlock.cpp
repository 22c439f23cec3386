/*
 * Turns the bytes of a drive's SMART and IDENTIFY answers into numbers, keeping no state. A record
 * cut out by recordAt goes to ata_format_attr_raw_value, which joins its raw bytes and trims them
 * by the format of its id. Neither buffers nor slots are checked, so callers must pass full blocks
 * and valid slots.
 */
#include "Tab/LiSd/SmartAttributeBlock.h"

#include <cstring>

namespace SmartAttributeBlock {

ata_smart_attribute recordAt(const uint8_t* block, int slot)
{
    // Slot 29, the last, starts at 2 + 29 * 12 = 350 and ends before byte 362.
    const uint8_t* r = block + kTableOffset + slot * kRecordSize;
    ata_smart_attribute a;
    a.id = r[0];
    a.flags = uint16_t(r[1] | r[2] << 8);
    a.current = r[3];
    a.worst = r[4];
    std::memcpy(a.raw.data(), r + 5, 6);
    a.reserved = r[11];
    return a;
}

} // namespace SmartAttributeBlock

uint64_t ata_get_attr_raw_value(const ata_smart_attribute& attribute)
{
    static const char byteOrder[] = "543210";
    uint64_t value = 0;
    // The first digit ends up most significant: raw bytes 0x23, 0x01 and four zeros give 0x0123,
    // or 291.
    for (const char* c = byteOrder; *c; ++c) {
        value <<= 8;
        switch (*c) {
        case '0': case '1': case '2': case '3': case '4': case '5':
            value |= attribute.raw[size_t(*c - '0')];
            break;
        case 'r':
            value |= attribute.reserved;
            break;
        case 'v':
            value |= attribute.current;
            break;
        case 'w':
            value |= attribute.worst;
            break;
        default:
            break;
        }
    }
    return value;
}

int get_default_raw_format(uint8_t id)
{
    switch (id) {
    case 3:
        return 10;
    case 5:
    case 196:
        return 9;
    case 9:
    case 240:
        return 11;
    case 190:
    case 194:
        return 18;
    default:
        return 3;
    }
}

int32_t ata_format_attr_raw_value(const ata_smart_attribute& attribute)
{
    const uint64_t raw = ata_get_attr_raw_value(attribute);
    switch (get_default_raw_format(attribute.id)) {
    case 9:
    case 10:
        return int32_t(raw & 0xFFFF);
    case 11:
    case 12:
        return int32_t(raw & 0xFFFFFF);
    case 18:
        // The signed cast allows readings below zero: 0xFB gives -5. The higher raw bytes are
        // dropped.
        return int32_t(int8_t(uint8_t(raw & 0xFF)));
    default:
        return int32_t(uint32_t(raw & 0xFFFFFFFF));
    }
}

namespace {
uint16_t word(const uint8_t* identify, int index) { return uint16_t(identify[2 * index] | identify[2 * index + 1] << 8); }

uint32_t validBit(const uint8_t* identify, int marker, int flags)
{
    const uint16_t m = word(identify, marker);
    // Words of all zeros or all ones fail this test, so they answer unknown instead of a false yes
    // or no.
    if ((m & 0xC000) != 0x4000)
        return 0xFFFFFFFF;
    return word(identify, flags) & 1;
}
} // namespace

uint32_t ataSmartSupport(const uint8_t* identify) { return validBit(identify, 83, 82); }

uint32_t ataIsSmartEnabled(const uint8_t* identify) { return validBit(identify, 87, 85); }

QString bsdNameOfPath(const QString& path)
{
    // Dropping six characters removes "/dev/r", so "/dev/rdisk2" gives "disk2". A suffix stays:
    // "/dev/disk2s1" gives "disk2s1".
    if (path.startsWith(QLatin1String("/dev/rdisk")))
        return path.mid(6);
    if (path.startsWith(QLatin1String("/dev/disk")))
        return path.mid(5);
    if (path.startsWith(QLatin1String("disk")))
        return path;
    return {};
}
