#pragma once

#include "Platform/SmcTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>

// A controller that answers from a key table, handed to what a test builds. It reads
// the parameter block by its byte offsets (key 0, dataSize 28, dataType 32, result 40, command 42,
// index 44, bytes 48; numbers little-endian, as the machine stores them) and answers commands 9
// (key information), 5 (value bytes; only with the key's own size) and 8 (key at index); an
// unknown key or command answers the result byte 0x84. "#KEY", unless the table holds it, answers
// the table's size as "ui32".
class FakeSmcTransport : public SmcTransport
{
public:
    struct Key {
        QByteArray name;  // four characters
        QByteArray type;  // four characters
        QByteArray bytes; // the value, as the controller stores it
        bool refused = false; // the value read answers a non-zero result byte
    };

    explicit FakeSmcTransport(QList<Key> keys = {}) : m_keys(std::move(keys)) {}

    QList<Key> keys() const { return m_keys; }
    void setKeys(QList<Key> keys) { m_keys = std::move(keys); }
    Key& key(const QByteArray& name)
    {
        for (Key& k : m_keys)
            if (k.name == name)
                return k;
        m_keys.append({name, "sp78", {}});
        return m_keys.last();
    }

    bool present = true;        // false: open answers kNoDevice
    uint32_t callResult = 0;    // a non-zero code every call answers
    int opens = 0;
    int closes = 0;
    QList<QByteArray> inputs; // every input block, as sent

    uint32_t open() override
    {
        ++opens;
        return present ? 0 : kNoDevice;
    }
    void close() override { ++closes; }

    uint32_t call(uint32_t selector, const uint8_t* in, uint8_t* out) override
    {
        inputs.append(QByteArray(reinterpret_cast<const char*>(in), kBlockSize));
        if (selector != 2)
            return kError;
        if (callResult)
            return callResult;
        std::memset(out, 0, kBlockSize);
        const QByteArray key = nameOf(number(in + 0));
        switch (in[42]) {
        case 8: {
            const uint32_t index = number(in + 44);
            if (index >= uint32_t(m_keys.size()))
                return refuse(out);
            put(out + 0, codeOf(m_keys[index].name));
            return 0;
        }
        case 9:
        case 5: {
            Key found;
            if (const Key* k = find(key)) {
                found = *k;
            } else if (key == "#KEY") {
                const uint32_t n = uint32_t(m_keys.size());
                found = {"#KEY", "ui32", nameOf(n)};
            } else {
                return refuse(out);
            }
            put(out + 28, uint32_t(found.bytes.size()));
            put(out + 32, codeOf(found.type));
            out[36] = 0x80;
            if (in[42] == 5) {
                if (found.refused || number(in + 28) != uint32_t(found.bytes.size()))
                    return refuse(out);
                std::memcpy(out + 48, found.bytes.constData(), size_t(std::min<qsizetype>(found.bytes.size(), 32)));
            }
            return 0;
        }
        default:
            return refuse(out);
        }
    }

    static uint32_t codeOf(const QByteArray& four)
    {
        uint32_t c = 0;
        for (int i = 0; i < 4; ++i)
            c = c << 8 | uint8_t(i < four.size() ? four[i] : 0);
        return c;
    }

private:
    static uint32_t number(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24; }
    static void put(uint8_t* at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = uint8_t(v >> (8 * i));
    }
    static QByteArray nameOf(uint32_t c)
    {
        const char bytes[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
        return QByteArray(bytes, 4);
    }
    static uint32_t refuse(uint8_t* out)
    {
        out[40] = 0x84;
        return 0;
    }
    const Key* find(const QByteArray& name) const
    {
        for (const Key& k : m_keys)
            if (k.name == name)
                return &k;
        return nullptr;
    }

    QList<Key> m_keys;
};
