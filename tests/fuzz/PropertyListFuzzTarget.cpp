// One input for the property-list reader: any bytes must decode or be refused, never crash, hang or
// abort. What decodes is written back as XML, which must decode again; a key set in a dictionary
// (in the list's own tree and form) must give bytes that decode, or be refused.

#include "Platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    if (!value)
        return 0;
    const QByteArray xml = PropertyList::toXml(*value);
    if (!xml.isEmpty() && !PropertyList::parse(xml))
        std::abort(); // what the reader gave must be readable once written
    const std::optional<QByteArray> updated = PropertyList::updatedDictionary(bytes, {{QStringLiteral("fuzz"), true}});
    if (updated && !PropertyList::parse(*updated))
        std::abort();
    return 0;
}
