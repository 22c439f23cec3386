#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Property lists (XML and binary) as Qt values: dictionary ↔ QVariantMap, array ↔ QVariantList,
// string ↔ QString, boolean ↔ bool, integer ↔ qint64, real ↔ double, data ↔ QByteArray,
// date ↔ QDateTime (UTC).
namespace PropertyList {

// Decodes an XML or binary property list; nothing when the bytes are not one.
std::optional<QVariant> parse(const QByteArray& bytes);
std::optional<QVariant> readFile(const QString& path);

// Convenience: the file's top-level dictionary, or nothing when it is missing or not a dictionary.
std::optional<QVariantMap> readDictionary(const QString& path);

// Encodes a value as an XML property list; empty when the value holds a type a property list
// cannot carry.
QByteArray toXml(const QVariant& value);

// Writes the value as an XML property list. Atomically: a new file replaces the old one, so a
// reader never sees a partial file.
bool writeFile(const QString& path, const QVariant& value, bool atomically = true);

} // namespace PropertyList
