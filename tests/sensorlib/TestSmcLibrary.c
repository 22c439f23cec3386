/* A controller library with a lookup array of sensor descriptions, laid out as the system's:
 * records of 48 bytes (two sub-tables and their entry counts), entries of 272 bytes. */
#include <stdint.h>

struct __attribute__((packed)) Entry {
    uint32_t key; /* native order: the text is the bytes from 3 down to 0 */
    uint8_t unused;
    char description[257];
    uint16_t word16;
    uint8_t pad[4];
    uint32_t word32;
};

struct Record {
    uint8_t first;
    uint8_t pad[15];
    const struct Entry* table1;
    const struct Entry* table2;
    uint32_t count1;
    uint32_t count2;
    uint8_t pad2[8];
};

_Static_assert(sizeof(struct Entry) == 272, "entry size");
_Static_assert(sizeof(struct Record) == 48, "record size");

static const struct Entry processor[] = {
    {0x54433050u /* TC0P */, 0, "CPU Proximity (DegC) (TC0P)", 0, {0}, 0},
    {0x54433044u /* TC0D */, 0, "CPU Die (DegC)", 0, {0}, 0},
};

static const struct Entry graphics[] = {
    {0x54473050u /* TG0P */, 0, "GPU (TG0P) Proximity", 0, {0}, 0},
};

const struct Record AccumulatorPlatformStructLookupArray[] = {
    {1, {0}, processor, graphics, 2, 1, {0}},
    {0, {0}, 0, 0, 0, 0, {0}},
};
