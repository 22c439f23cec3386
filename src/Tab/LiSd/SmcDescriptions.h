#pragma once

#include <QHash>
#include <QString>
#include <cstddef>
#include <optional>

// The sensor descriptions of the system's controller library, by key text.
namespace SmcDescriptions {

// Where the system keeps the library.
QString defaultLibraryPath(); // "/usr/lib/libSMC.dylib"

// The library's lookup array, walked as the library lays it out: records of 48 bytes, the walk
// ending at a record whose first byte is 0 or has its top bit set (and, when arraySize is not 0,
// at the array's end). A record holds two sub-tables (pointers at 16 and 24, entry counts at 32
// and 36); an entry is 272 bytes: the key in native order at 0, a NUL-terminated description at 5,
// and two words at 262 (16 bits) and 268 (32 bits), either of which, when not 0, ends the whole
// walk. A later entry of a key replaces an earlier one.
QHash<QString, QString> walkLookupArray(const unsigned char* array, std::size_t arraySize);

// The descriptions of the library at path; nothing (and a log line) when the library cannot be
// loaded or holds no lookup array.
std::optional<QHash<QString, QString>> SMCHumanReadableDescriptions(const QString& libraryPath);

} // namespace SmcDescriptions
