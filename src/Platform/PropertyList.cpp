/*
 * Moves property lists between three shapes: bytes, the library's node tree and Qt values. Reading
 * goes from bytes through parseTree, which runs the precheck before the library sees them, and
 * then toVariant; writing goes through fromVariant and the library's XML writer. An update skips
 * the Qt form for what the list already holds: it edits the parsed tree in place, serializes it,
 * parses the result again and compares both trees before giving out the bytes. File access is left
 * to OwnFile, and failure is told by an empty optional, an empty array or false.
 */
#include "Platform/PropertyList.h"

#include "Platform/OwnFile.h"
#include "Platform/PropertyListPrecheck.h"

#include <QDateTime>
#include <QTimeZone>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <plist/plist.h>
#include <sys/stat.h>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const qint64 macEpochOffsetSeconds = 978307200;

// Frees a whole tree from its root, so only roots go into a PlistPtr; nodes fetched from a
// container still belong to it and must not be wrapped.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Converts the library's tree. A container deeper than maxNestingDepth sets *tooDeep, and then the
// whole list counts as unreadable. Values of a type without a Qt form (keys, UIDs) are left out.
std::optional<QVariant> toVariant(plist_t node, int depth, bool* tooDeep)
{
    const plist_type type = plist_get_node_type(node);
    // parse passes depth 1 for the root, so with a limit of 512 the 512th nested container still
    // converts and the 513th stops the walk; a leaf inside the 512th is fine, as only containers
    // are tested.
    if ((type == PLIST_DICT || type == PLIST_ARRAY) && depth > PropertyList::maxNestingDepth) {
        *tooDeep = true;
        return std::nullopt;
    }
    switch (type) {
    case PLIST_DICT: {
        QVariantMap map;
        // The iterator is allocated by the library and released with free below, which is why the
        // loop ends by break or its condition and never by a return.
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (!*tooDeep) {
            // parse lets no key holding a NUL character through: the key call would abort on one.
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            // The child node stays the tree's property, while the key is a copy that this loop has
            // to free even when the value is left out.
            std::optional<QVariant> converted = value ? toVariant(value, depth + 1, tooDeep) : std::nullopt;
            if (converted)
                map.insert(QString::fromUtf8(key), *converted);
            free(key);
        }
        free(it);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count && !*tooDeep; ++i)
            if (std::optional<QVariant> converted = toVariant(plist_array_get_item(node, i), depth + 1, tooDeep))
                list.append(*converted);
        // After tooDeep this list may be cut short; the flag, not the return value, tells the
        // caller to discard it.
        return list;
    }
    case PLIST_STRING: {
        // The whole text, a NUL character included (the copying call would abort on one).
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, text ? qsizetype(length) : 0);
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Keeps the 64 bits and reads them as signed: a node holding 2^64 - 1 comes out as -1.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // Copies the bytes, so the library's buffer can be freed right after.
        QByteArray value(bytes, qsizetype(length));
        free(bytes);
        return value;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // Widened before adding, since the sum can exceed 32 bits. Seconds 0 with 500000
        // microseconds gives 978307200500 ms; parts below a millisecond are dropped.
        const qint64 ms = (qint64(seconds) + macEpochOffsetSeconds) * 1000 + micros / 1000;
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    }
    default:
        return std::nullopt;
    }
}

// Builds a new tree that the caller owns. One value without a property-list form, however deep,
// makes the whole result null instead of leaving a gap.
plist_t fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t item = fromVariant(it.value());
            if (!item) {
                // Items already put in belong to the dictionary and go with it, so this one call
                // releases the partial tree.
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& element : value.toList()) {
            plist_t item = fromVariant(element);
            if (!item) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, item);
        }
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - macEpochOffsetSeconds * 1000;
        // Rounds down, not towards zero, so the fraction is never negative: -1500 ms becomes
        // second -2 plus 500000 microseconds.
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(int32_t(seconds), int32_t((ms - seconds * 1000) * 1000));
    }
    default:
        return nullptr;
    }
}

// The library's tree of the bytes, within the bounds of parse; empty when they are not a list.
PlistPtr parseTree(const QByteArray& bytes)
{
    // The order matters: size and precheck come before the library call, and the size limit also
    // makes the length fit the 32-bit cast below.
    if (bytes.isEmpty() || bytes.size() > PropertyList::maxFileBytes
        || !PropertyListPrecheck::admits(bytes, PropertyList::maxNestingDepth, PropertyList::maxValues))
        return nullptr;
    plist_t root = nullptr;
    // The result code is not needed: root stays null when decoding fails, and callers test the
    // pointer.
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    return PlistPtr(root);
}

// Whether two trees hold the same values of the same types, keys and order of arrays included.
// (The library compares containers by identity and texts only up to a NUL.)
bool sameTree(plist_t a, plist_t b)
{
    const plist_type type = plist_get_node_type(a);
    if (type != plist_get_node_type(b))
        return false;
    switch (type) {
    case PLIST_DICT: {
        // With equal sizes, finding each key of a in b is enough; without this test {x} would
        // match {x, y}.
        if (plist_dict_get_size(a) != plist_dict_get_size(b))
            return false;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(a, &it);
        bool same = true;
        while (same) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(a, it, &key, &value);
            if (!key)
                break;
            const plist_t other = plist_dict_get_item(b, key);
            same = value && other && sameTree(value, other);
            free(key);
        }
        free(it);
        return same;
    }
    case PLIST_ARRAY: {
        const uint32_t count = plist_array_get_size(a);
        if (count != plist_array_get_size(b))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!sameTree(plist_array_get_item(a, i), plist_array_get_item(b, i)))
                return false;
        return true;
    }
    case PLIST_STRING: {
        uint64_t lengthA = 0, lengthB = 0;
        const char* textA = plist_get_string_ptr(a, &lengthA);
        const char* textB = plist_get_string_ptr(b, &lengthB);
        // The zero test keeps memcmp away from pointers that may be null for empty texts.
        return lengthA == lengthB && (lengthA == 0 || std::memcmp(textA, textB, lengthA) == 0);
    }
    default:
        // Numbers, dates, booleans, UIDs (by value and width) and data (by bytes).
        return plist_compare_node_value(a, b) != 0;
    }
}

// Copies the library's buffer and releases it with the function matching the writer; a failed
// write leaves an empty array, which parseTree later refuses.
QByteArray serialized(plist_t root, bool binary)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &bytes, &length);
    else
        plist_to_xml(root, &bytes, &length);
    QByteArray result(bytes, bytes ? qsizetype(length) : 0);
    if (binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return result;
}

} // namespace

namespace PropertyList {

std::optional<QVariant> parse(const QByteArray& bytes)
{
    PlistPtr owner = parseTree(bytes);
    if (!owner)
        return std::nullopt;
    bool tooDeep = false;
    std::optional<QVariant> value = toVariant(static_cast<plist_t>(owner.get()), 1, &tooDeep);
    if (tooDeep)
        return std::nullopt;
    return value;
}

std::optional<QVariant> readFile(const QString& path)
{
    const std::optional<QByteArray> bytes = OwnFile::readOwnFile(path, maxFileBytes);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

std::optional<QVariantMap> readDictionary(const QString& path)
{
    std::optional<QVariant> value = readFile(path);
    // The type is tested first because toMap turns other types into an empty map, which would look
    // like an empty dictionary.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

QByteArray toXml(const QVariant& value)
{
    plist_t root = fromVariant(value);
    if (!root)
        return QByteArray();
    PlistPtr owner(root);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    QByteArray result(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return result;
}

bool writeFile(const QString& path, const QVariant& value)
{
    const QByteArray xml = toXml(value);
    // Empty XML means the value could not be encoded; stopping here leaves the present file alone.
    return !xml.isEmpty() && OwnFile::writeOwnFile(path, xml);
}

std::optional<QByteArray> updatedDictionary(const std::optional<QByteArray>& existing, const QVariantMap& values)
{
    // No list yet starts an empty dictionary, but a list that is present with zero bytes is
    // refused by parseTree and yields nothing.
    const PlistPtr root = existing ? parseTree(*existing) : PlistPtr(plist_new_dict());
    const bool binary = existing && existing->startsWith("bplist00");
    const plist_t dict = static_cast<plist_t>(root.get());
    if (!dict || plist_get_node_type(dict) != PLIST_DICT)
        return std::nullopt; // what the list holds would be lost

    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        if (!it.value().isValid()) {
            if (plist_dict_get_item(dict, key.constData()))
                plist_dict_remove_item(dict, key.constData());
            continue;
        }
        plist_t node = fromVariant(it.value());
        // Earlier changes are dropped with the tree, so the keys are applied all together or not
        // at all.
        if (!node)
            return std::nullopt;
        // The dictionary takes ownership of the node, so it must not be freed here.
        plist_dict_set_item(dict, key.constData(), node);
    }

    // Only what reads back as the tree it was made from.
    QByteArray bytes = serialized(dict, binary);
    // Parsing again also applies the reading bounds: a result grown past maxFileBytes is refused
    // instead of becoming a file that later reads reject.
    const PlistPtr again = parseTree(bytes);
    if (!again || !sameTree(dict, static_cast<plist_t>(again.get())))
        return std::nullopt;
    return bytes;
}

bool updateDictionaryFile(const QString& path, const QVariantMap& values)
{
    std::optional<QByteArray> existing;
    struct stat st {};
    // lstat sees a dangling symbolic link as present, where stat would report ENOENT and have it
    // taken for a missing file. Errors other than ENOENT also lead to the read, so a file that
    // merely cannot be examined is not replaced by a fresh dictionary.
    if (::lstat(path.toLocal8Bit().constData(), &st) == 0 || errno != ENOENT) {
        existing = OwnFile::readOwnFile(path, maxFileBytes);
        if (!existing)
            return false; // there, but not a file that can be read
    }
    const std::optional<QByteArray> bytes = updatedDictionary(existing, values);
    return bytes && OwnFile::writeOwnFile(path, *bytes);
}

} // namespace PropertyList
