#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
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

} // namespace PropertyList
