/*
 * Maps four-character SMC keys to descriptions by reading a table in the memory of libSMC.dylib.
 * SMCHumanReadableDescriptions finds the table and walkLookupArray copies its text into QStrings,
 * so the result does not depend on the library staying open.
 */
#include "Tab/LiSd/SmcDescriptions.h"

#include "Platform/Log.h"
#include "Platform/SharedLibrary.h"

#include <cstring>

namespace SmcDescriptions {

namespace {
constexpr std::size_t kRecordSize = 48;
constexpr std::size_t kEntrySize = 272;
constexpr std::size_t kDescriptionOffset = 5;
constexpr std::size_t kWord16Offset = 262;
constexpr std::size_t kWord32Offset = 268;

// Copying with memcpy permits reads at unaligned addresses.
template <typename T>
T readNative(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
} // namespace

QString defaultLibraryPath() { return QStringLiteral("/usr/lib/libSMC.dylib"); }

QHash<QString, QString> walkLookupArray(const unsigned char* array, std::size_t arraySize)
{
    QHash<QString, QString> descriptions;
    if (!array)
        return descriptions;
    // A size of 0 means unknown: then only a record whose first byte is 0 or above 0x7F ends the
    // walk.
    for (std::size_t offset = 0; arraySize == 0 || offset + kRecordSize <= arraySize; offset += kRecordSize) {
        const unsigned char* record = array + offset;
        if (record[0] == 0 || (record[0] & 0x80) != 0)
            break;
        for (int table = 0; table < 2; ++table) {
            // Each record holds two table pointers, at 16 and 24, with their counts at 32 and 36.
            const auto* entries = readNative<const unsigned char*>(record + 16 + 8 * table);
            const uint32_t count = readNative<uint32_t>(record + 32 + 4 * table);
            if (count == 0 || !entries)
                continue;
            for (uint32_t i = 0; i < count; ++i) {
                const unsigned char* entry = entries + std::size_t(i) * kEntrySize;
                // Nonzero words here end the whole walk, keeping the descriptions gathered so far.
                if (readNative<uint16_t>(entry + kWord16Offset) != 0 || readNative<uint32_t>(entry + kWord32Offset) != 0)
                    return descriptions;
                // The key's bytes are stored in reverse: P, 0, C, T reads as "TC0P".
                const char key[4] = {char(entry[3]), char(entry[2]), char(entry[1]), char(entry[0])};
                const char* text = reinterpret_cast<const char*>(entry + kDescriptionOffset);
                // Bounded to the 257 bytes before the first checked word, so text without a
                // terminator cannot run on.
                const std::size_t length = strnlen(text, kWord16Offset - kDescriptionOffset);
                // A repeated key keeps its last description.
                descriptions.insert(QString::fromLatin1(key, 4), QString::fromUtf8(text, qsizetype(length)));
            }
        }
    }
    return descriptions;
}

std::optional<QHash<QString, QString>> SMCHumanReadableDescriptions(const QString& libraryPath)
{
    const std::unique_ptr<SharedLibrary> library = SharedLibrary::open(libraryPath);
    if (!library) {
        writeLog(QStringLiteral("Unable to open libSMC.dylib!"));
        return std::nullopt;
    }
    const auto array = library->dataSymbol("AccumulatorPlatformStructLookupArray");
    if (!array) {
        writeLog(QStringLiteral("Unable to locate lookup array in libSMC.dylib!"));
        return std::nullopt;
    }
    return walkLookupArray(array->address, array->size);
}

} // namespace SmcDescriptions
