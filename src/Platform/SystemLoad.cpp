/*
 * Hands over the kernel's /proc texts unparsed and answers single figures from sysconf, except the
 * memory total, which systemValue picks out of the text of memoryFigures. Nothing is kept between
 * calls, so each answer is a new reading.
 */
#include "Platform/SystemLoad.h"

#include <QFile>
#include <cstring>
#include <unistd.h>

namespace {

// The /proc files are small and have no size: read them to their end, within a bound.
std::optional<QByteArray> readProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray text;
    constexpr qint64 kMaxBytes = 1 << 20;
    // The bound is tested before each read, so the text can pass 1 MiB by less than one chunk. An
    // empty chunk means the end or a read error; both return what was read so far.
    while (text.size() < kMaxBytes) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        text.append(chunk);
    }
    return text;
}

// Keeps the machine's byte order: 4096 on a little-endian machine is 00 10 followed by six zero
// bytes.
QByteArray valueBytes(quint64 value)
{
    QByteArray bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

} // namespace

std::optional<QByteArray> LinuxSystemLoad::processorTicks() { return readProcFile("/proc/stat"); }

std::optional<QByteArray> LinuxSystemLoad::memoryFigures() { return readProcFile("/proc/meminfo"); }

std::optional<QByteArray> LinuxSystemLoad::pagingCounters() { return readProcFile("/proc/vmstat"); }

unsigned LinuxSystemLoad::processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which must not turn into a huge unsigned count.
    return count > 0 ? unsigned(count) : 0;
}

std::optional<QByteArray> LinuxSystemLoad::systemValue(const char* name)
{
    if (std::strcmp(name, "hw.pagesize") == 0) {
        const long size = sysconf(_SC_PAGESIZE);
        if (size <= 0)
            return std::nullopt;
        return valueBytes(quint64(size));
    }
    if (std::strcmp(name, "hw.memsize") == 0) {
        const std::optional<QByteArray> text = memoryFigures();
        if (!text)
            return std::nullopt;
        for (const QByteArray& line : text->split('\n')) {
            if (!line.startsWith("MemTotal:"))
                continue;
            bool ok = false;
            // "MemTotal:" has 9 characters; of the rest, "16384000 kB" after trimming, the first
            // word counts. Times 1024 that is 16777216000 bytes.
            const quint64 kib = line.mid(9).trimmed().split(' ').value(0).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
            return valueBytes(kib * 1024);
        }
        return std::nullopt;
    }
    return std::nullopt;
}
