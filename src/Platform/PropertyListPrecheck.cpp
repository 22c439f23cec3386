#include "Platform/PropertyListPrecheck.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// ---- binary ---------------------------------------------------------------------------------------

constexpr qsizetype headerSize = 8; // "bplist00"
constexpr qsizetype trailerSize = 32;

enum : uint8_t {
    dataMarker = 0x40,
    asciiMarker = 0x50,
    utf16Marker = 0x60,
    arrayMarker = 0xA0,
    setMarker = 0xC0,
    dictMarker = 0xD0,
};

class BinaryList
{
public:
    explicit BinaryList(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uint8_t*>(bytes.constData())), m_size(quint64(bytes.size()))
    {
    }

    // Reads the trailer and checks the offset table's place; false when they do not make sense.
    bool readTrailer()
    {
        if (m_size < quint64(headerSize + trailerSize) || QByteArrayView(m_data, headerSize) != "bplist00")
            return false;
        const quint64 trailer = m_size - trailerSize;
        m_offsetSize = m_data[trailer + 6];
        m_referenceSize = m_data[trailer + 7];
        m_count = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_table = bigEndian(trailer + 24, 8);
        return isWidth(m_offsetSize) && isWidth(m_referenceSize) && m_count > 0 && m_top < m_count
               && m_table >= quint64(headerSize) && m_table < trailer
               && m_count <= (trailer - m_table) / m_offsetSize;
    }

    quint64 count() const { return m_count; }
    quint64 top() const { return m_top; }

    // What an object is as far as the checks care: a container with its references, or a leaf.
    struct Object {
        uint8_t kind = 0; // the marker's high half
        quint64 start = 0; // where the payload (references, characters) begins
        quint64 length = 0; // references or characters
    };

    // Decodes object index's marker and length; false when they run outside the object area.
    bool object(quint64 index, Object* out) const
    {
        const quint64 offset = bigEndian(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < quint64(headerSize) || offset >= m_table)
            return false;
        const uint8_t marker = m_data[offset];
        out->kind = marker & 0xF0;
        out->start = offset + 1;
        out->length = marker & 0x0F;
        switch (out->kind) {
        case dataMarker:
        case asciiMarker:
        case utf16Marker:
        case arrayMarker:
        case setMarker:
        case dictMarker:
            break;
        default:
            return true; // a leaf of fixed size: the library checks it itself
        }
        if (out->length == 0x0F) {
            // The length follows as an integer object of 1, 2, 4 or 8 bytes.
            if (out->start >= m_table || (m_data[out->start] & 0xF0) != 0x10 || (m_data[out->start] & 0x0F) > 3)
                return false;
            const unsigned width = 1u << (m_data[out->start] & 0x0F);
            if (m_table - out->start - 1 < width)
                return false;
            out->length = bigEndian(out->start + 1, width);
            out->start += 1 + width;
        }
        const quint64 room = m_table - out->start;
        switch (out->kind) {
        case utf16Marker:
            return out->length <= room / 2;
        case arrayMarker:
        case setMarker:
            return out->length <= room / m_referenceSize;
        case dictMarker:
            return out->length <= room / m_referenceSize / 2;
        default:
            return out->length <= room;
        }
    }

    static bool isContainer(const Object& object)
    {
        return object.kind == arrayMarker || object.kind == setMarker || object.kind == dictMarker;
    }
    static quint64 referenceCount(const Object& object)
    {
        return object.kind == dictMarker ? object.length * 2 : isContainer(object) ? object.length : 0;
    }

    // The object index a container's n-th reference names (keys first, then values, for a
    // dictionary); m_count or more when it names none.
    quint64 reference(const Object& container, quint64 n) const
    {
        return bigEndian(container.start + n * m_referenceSize, m_referenceSize);
    }

    // Whether the object is a UTF-16 string holding U+0000.
    bool isUtf16WithNul(quint64 index) const
    {
        Object string;
        if (!object(index, &string) || string.kind != utf16Marker)
            return false;
        for (quint64 i = 0; i < string.length; ++i)
            if (m_data[string.start + 2 * i] == 0 && m_data[string.start + 2 * i + 1] == 0)
                return true;
        return false;
    }

private:
    static bool isWidth(unsigned width) { return width == 1 || width == 2 || width == 4 || width == 8; }

    quint64 bigEndian(quint64 at, unsigned width) const
    {
        quint64 value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | m_data[at + i];
        return value;
    }

    const uint8_t* m_data;
    quint64 m_size;
    unsigned m_offsetSize = 0;
    unsigned m_referenceSize = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
};

// Walks every object reachable from the top one, depth first without recursion, each object once:
// its depth (containers on the longest path down from it) and its value count (itself plus the
// value counts of everything it refers to, as often as it refers to it) are worked out from its
// references'.
bool admitsBinary(const QByteArray& bytes, int maxDepth, qint64 maxValues)
{
    BinaryList list(bytes);
    if (!list.readTrailer())
        return false;

    enum State : uint8_t { unseen, open, done };
    std::vector<uint8_t> state(list.count(), unseen);
    std::vector<uint8_t> keyChecked(list.count(), 0);
    std::vector<int> depth(list.count(), 0);
    std::vector<qint64> values(list.count(), 0);

    struct Frame {
        quint64 index;
        BinaryList::Object object;
        quint64 next = 0; // the next reference to visit
        int depth = 0;
        qint64 values = 1;
    };
    std::vector<Frame> path;

    auto enter = [&](quint64 index) {
        Frame frame{index, {}};
        if (!list.object(index, &frame.object))
            return false;
        if (frame.object.kind == dictMarker) {
            for (quint64 n = 0; n < frame.object.length; ++n) {
                const quint64 key = list.reference(frame.object, n);
                if (key >= list.count())
                    return false;
                if (!keyChecked[key] && list.isUtf16WithNul(key))
                    return false;
                keyChecked[key] = 1;
            }
        }
        if (BinaryList::isContainer(frame.object) && path.size() >= size_t(maxDepth))
            return false; // one level too deep
        state[index] = open;
        path.push_back(frame);
        return true;
    };

    if (!enter(list.top()))
        return false;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < BinaryList::referenceCount(frame.object)) {
            const quint64 child = list.reference(frame.object, frame.next++);
            if (child >= list.count() || state[child] == open) // out of range, or a cycle
                return false;
            if (state[child] == unseen) {
                if (!enter(child))
                    return false;
                continue;
            }
            frame.depth = std::max(frame.depth, depth[child]);
            frame.values = std::min(frame.values + values[child], maxValues + 1);
            continue;
        }
        const int ownDepth = frame.depth + (BinaryList::isContainer(frame.object) ? 1 : 0);
        depth[frame.index] = ownDepth;
        values[frame.index] = frame.values;
        state[frame.index] = done;
        const Frame finished = frame;
        path.pop_back();
        if (finished.values > maxValues)
            return false;
        if (!path.empty()) {
            Frame& parent = path.back();
            parent.depth = std::max(parent.depth, ownDepth);
            parent.values = std::min(parent.values + finished.values, maxValues + 1);
        }
    }
    return true;
}

// ---- XML ------------------------------------------------------------------------------------------

bool isNameEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The element name starting at from, up to the first blank, "/" or ">".
QByteArrayView elementName(QByteArrayView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !isNameEnd(text[end]))
        ++end;
    return text.sliced(from, end - from);
}

bool isContainerName(QByteArrayView name) { return name == "array" || name == "dict"; }

// Counts nesting generously: an opening tag counts unless it closes itself plainly ("<array/>"), a
// closing tag only in its plain form ("</array>"); comments, CDATA sections and processing
// instructions are skipped to their ends.
bool admitsXml(QByteArrayView text, int maxDepth)
{
    if (text.contains('\0'))
        return false;
    int depth = 0;
    for (qsizetype i = text.indexOf('<'); i >= 0; i = text.indexOf('<', i + 1)) {
        const QByteArrayView rest = text.sliced(i);
        auto skipTo = [&](QByteArrayView open, QByteArrayView close) {
            if (!rest.startsWith(open))
                return false;
            const qsizetype end = text.indexOf(close, i + open.size());
            i = end < 0 ? text.size() : end + close.size() - 1;
            return true;
        };
        if (skipTo("<!--", "-->") || skipTo("<![CDATA[", "]]>") || skipTo("<?", "?>"))
            continue;
        const qsizetype tagEnd = text.indexOf('>', i);
        const QByteArrayView tag = text.sliced(i, (tagEnd < 0 ? text.size() : tagEnd + 1) - i);
        if (rest.startsWith("</")) {
            QByteArrayView plain = tag.sliced(2);
            if (plain.endsWith('>'))
                plain.chop(1);
            if (isContainerName(plain.trimmed()) && depth > 0)
                --depth;
            continue;
        }
        if (!isContainerName(elementName(text, i + 1)))
            continue;
        const bool closesItself = tag.endsWith("/>") && !tag.contains('"') && !tag.contains('\'');
        if (!closesItself && ++depth > maxDepth)
            return false;
    }
    return true;
}

} // namespace

namespace PropertyListPrecheck {

bool admits(const QByteArray& bytes, int maxDepth, qint64 maxValues)
{
    if (bytes.startsWith("bplist"))
        return admitsBinary(bytes, maxDepth, maxValues);
    return admitsXml(QByteArrayView(bytes), maxDepth);
}

} // namespace PropertyListPrecheck
