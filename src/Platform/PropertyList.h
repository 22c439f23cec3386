#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Property lists (XML and binary) as Qt values: dictionary ↔ QVariantMap, array ↔ QVariantList,
// string ↔ QString, boolean ↔ bool, integer ↔ qint64, real ↔ double, data ↔ QByteArray,
// date ↔ QDateTime (UTC).
//
// Property lists come from anywhere (bundles, containers, downloads), so decoding is bounded: a
// list nested deeper than maxNestingDepth containers, one that stands for more than maxValues
// values, or a binary one whose dictionary key holds a NUL character counts as unreadable.
namespace PropertyList {

constexpr int maxNestingDepth = 512;
constexpr qint64 maxValues = 1 << 20;
constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

// Decodes an XML or binary property list; nothing when the bytes are not one, are larger than
// maxFileBytes or break the bounds above.
std::optional<QVariant> parse(const QByteArray& bytes);

// Decodes the property-list file at path, one of the program's own files or one read like them:
// only a regular file of at most maxFileBytes is read; a symbolic link, a named pipe or a device
// there counts as no file (see OwnFile).
std::optional<QVariant> readFile(const QString& path);

// Convenience: the file's top-level dictionary, or nothing when it is missing or not a dictionary.
std::optional<QVariantMap> readDictionary(const QString& path);

// Encodes a value as an XML property list; empty when the value holds a type a property list
// cannot carry.
QByteArray toXml(const QVariant& value);

// Writes the value as an XML property list: a new file replaces the entry at path, so a reader
// never sees a partial file and a symbolic link there is replaced, never written through (see
// OwnFile). False, and nothing written, when the value holds a type a property list cannot carry or
// the file cannot be put in place.
bool writeFile(const QString& path, const QVariant& value);

// Sets keys of the dictionary file at path (an invalid value removes its key) and writes the file
// back in the form it had (binary stays binary; a new file is XML), with every other value exactly
// as the file holds it: the keys are changed in the library's own tree of the file, so values Qt
// has no form for (dates far from today, unsigned integers above 2^63, UIDs) pass through
// untouched. A missing file counts as an empty dictionary. False, and the file left as it was,
// when it is there but cannot be read as a dictionary, when a new value has no property-list form,
// when what would be written does not read back as the same values (a value that cannot be
// written back in the file's form), or when the new file cannot be put in place.
bool updateDictionaryFile(const QString& path, const QVariantMap& values);

// The same on the bytes of a list (nothing: no list yet): the new bytes, or nothing.
std::optional<QByteArray> updatedDictionary(const std::optional<QByteArray>& existing, const QVariantMap& values);

} // namespace PropertyList
