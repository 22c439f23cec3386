/*
 * Serves the controller's parameter-block calls from the temperature files of the kernel's
 * hardware monitors. The first open scans the monitors into a list of keys and file paths; call
 * then answers index, key-info and read commands from that list and goes back to a file only for
 * its value. One mutex guards the list and the scanned flag. Before the first open the list is
 * empty, so a call then finds no temperature key. A failed command still returns 0 and reports its
 * failure in the result byte of the out block; only a wrong selector changes the return code.
 */
#include "Platform/SmcTransport.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The parameter block's fields this backend reads and writes (native order is little-endian).
constexpr int kKeyOffset = 0;
constexpr int kDataSizeOffset = 28;
constexpr int kDataTypeOffset = 32;
constexpr int kResultOffset = 40;
constexpr int kCommandOffset = 42;
constexpr int kIndexOffset = 44;
constexpr int kBytesOffset = 48;

constexpr uint8_t kReadBytes = 5;
constexpr uint8_t kReadKeyInfo = 9;
constexpr uint8_t kReadIndex = 8;
constexpr uint8_t kKeyNotFound = 0x84; // the controller's answer for an unknown key
constexpr uint32_t kStructureCall = 2;

// The first character lands in the top byte, so "TC0P" becomes 0x54433050. keyOfLabel packs in the
// same order, which is what makes labels and these constants comparable.
constexpr uint32_t code(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8
        | uint32_t(uint8_t(text[3]));
}

// An unreadable file and an empty one both give an empty array; a caller that parses a number sees
// either as a failed conversion.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256).trimmed();
}

// Answers 0 for a label that is not exactly four bytes long; scan takes 0 as "no key" and skips
// the input.
uint32_t keyOfLabel(const QByteArray& label)
{
    if (label.size() != 4)
        return 0;
    return uint32_t(uint8_t(label[0])) << 24 | uint32_t(uint8_t(label[1])) << 16 | uint32_t(uint8_t(label[2])) << 8
        | uint32_t(uint8_t(label[3]));
}

// The temperature files ("temp<N>_input") of one monitor folder, by their number.
QStringList temperatureInputs(const QString& folder)
{
    QStringList inputs = QDir(folder).entryList({QStringLiteral("temp*_input")}, QDir::Files | QDir::System);
    // "temp" has 4 characters and "_input" 6, so "temp12_input" (12 characters) leaves the 2
    // characters "12". Compared as text, temp10 would come before temp2.
    std::sort(inputs.begin(), inputs.end(), [](const QString& a, const QString& b) {
        return a.mid(4, a.size() - 10).toInt() < b.mid(4, b.size() - 10).toInt();
    });
    return inputs;
}

} // namespace

struct HwmonSmcTransport::Impl {
    struct Key {
        uint32_t key = 0;
        QString input; // the monitor file of its value, in thousandths of a degree
    };

    QString sysRoot;
    std::mutex mutex;
    bool scanned = false;
    std::vector<Key> keys;

    void scan()
    {
        // Set before the search, so a scan that finds nothing is not repeated by a later open
        // either.
        scanned = true;
        const QString root = sysRoot + QStringLiteral("/class/hwmon");
        QStringList monitors = QDir(root).entryList({QStringLiteral("hwmon*")}, QDir::AllEntries | QDir::System);
        // Sorted by number, hwmon10 after hwmon2. The order decides which package or thermal zone
        // is met first, and the index of each key.
        std::sort(monitors.begin(), monitors.end(),
                  [](const QString& a, const QString& b) { return a.mid(5).toInt() < b.mid(5).toInt(); });
        QString package;     // coretemp's or k10temp's package temperature
        QString thermalZone; // the first ACPI thermal zone
        for (const QString& monitor : monitors) {
            const QString folder = root + QLatin1Char('/') + monitor;
            const QByteArray name = readSmallFile(folder + QStringLiteral("/name"));
            for (const QString& input : temperatureInputs(folder)) {
                const QString path = folder + QLatin1Char('/') + input;
                // "temp1_input" without its last six characters is "temp1", which gives
                // "temp1_label". A missing label file reads as empty, which the k10temp case below
                // accepts.
                const QByteArray label = readSmallFile(folder + QLatin1Char('/') + input.chopped(6) + QStringLiteral("_label"));
                if (name == "applesmc") {
                    if (const uint32_t key = keyOfLabel(label))
                        keys.push_back({key, path});
                } else if (name == "coretemp" && label == "Package id 0" && package.isEmpty()) {
                    package = path;
                } else if (name == "k10temp" && (label == "Tctl" || label.isEmpty()) && package.isEmpty()) {
                    package = path;
                } else if (name == "acpitz" && thermalZone.isEmpty()) {
                    thermalZone = path;
                }
            }
        }
        // A stand-in, not a controller key of this machine: the processor's package temperature
        // answers as the key a Mac gives its processor's proximity sensor.
        const QString standIn = package.isEmpty() ? thermalZone : package;
        if (!standIn.isEmpty() && std::none_of(keys.begin(), keys.end(), [](const Key& k) { return k.key == code("TC0P"); }))
            keys.push_back({code("TC0P"), standIn});
    }

    // The first match wins. The pointer goes into the vector, so it holds only as long as no key
    // is added; the caller keeps the mutex while using it.
    const Key* find(uint32_t key) const
    {
        for (const Key& k : keys)
            if (k.key == key)
                return &k;
        return nullptr;
    }
};

HwmonSmcTransport::HwmonSmcTransport(QString sysRoot) : m_impl(std::make_unique<Impl>())
{
    m_impl->sysRoot = std::move(sysRoot);
}

HwmonSmcTransport::~HwmonSmcTransport() = default;

uint32_t HwmonSmcTransport::open()
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->scanned)
        m_impl->scan();
    return m_impl->keys.empty() ? kNoDevice : 0;
}

// The keys outlive a close, so opening again needs no new scan.
void HwmonSmcTransport::close() {}

uint32_t HwmonSmcTransport::call(uint32_t selector, const uint8_t* in, uint8_t* out)
{
    if (selector != kStructureCall)
        return kError;
    std::lock_guard lock(m_impl->mutex);
    // Clearing sets the result byte to 0, meaning success, until a branch says otherwise. It
    // happens before in is read, so the two blocks must not overlap.
    std::memset(out, 0, kBlockSize);
    const uint32_t key = qFromLittleEndian<uint32_t>(in + kKeyOffset);
    const uint8_t command = in[kCommandOffset];
    if (command == kReadIndex) {
        // Indexes run from 0 to the key count less one; a caller can list the keys by counting up.
        const uint32_t index = qFromLittleEndian<uint32_t>(in + kIndexOffset);
        if (index >= m_impl->keys.size())
            out[kResultOffset] = kKeyNotFound;
        else
            qToLittleEndian<uint32_t>(m_impl->keys[index].key, out + kKeyOffset);
        return 0;
    }
    if (command != kReadKeyInfo && command != kReadBytes) {
        out[kResultOffset] = kKeyNotFound;
        return 0;
    }
    // The count is answered apart from the list, so it does not count itself and no index leads to
    // it. The value bytes are big-endian, unlike the header fields of the block.
    if (key == code("#KEY")) {
        qToLittleEndian<uint32_t>(4, out + kDataSizeOffset);
        qToLittleEndian<uint32_t>(code("ui32"), out + kDataTypeOffset);
        if (command == kReadBytes)
            qToBigEndian<uint32_t>(uint32_t(m_impl->keys.size()), out + kBytesOffset);
        return 0;
    }
    const Impl::Key* found = m_impl->find(key);
    if (!found) {
        out[kResultOffset] = kKeyNotFound;
        return 0;
    }
    qToLittleEndian<uint32_t>(2, out + kDataSizeOffset);
    qToLittleEndian<uint32_t>(code("sp78"), out + kDataTypeOffset);
    if (command == kReadBytes) {
        bool ok = false;
        const qint64 milli = readSmallFile(found->input).toLongLong(&ok);
        if (!ok) {
            out[kResultOffset] = 1; // the monitor could not be read
            return 0;
        }
        // Thousandths of a degree become 256ths: 45500 gives 11648, or 0x2D80, which is 45 and
        // 128/256 degrees. The clamp keeps a reading beyond the 16-bit range from wrapping to the
        // other sign.
        const long fixed = std::lround(double(milli) * 256.0 / 1000.0);
        qToBigEndian<int16_t>(int16_t(std::clamp<long>(fixed, INT16_MIN, INT16_MAX)), out + kBytesOffset);
    }
    return 0;
}
