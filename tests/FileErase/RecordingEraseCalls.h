#pragma once

// The descriptor-level erase calls with the overwrite recorded and scripted: files are opened,
// looked at, renamed and listed for real, but seeks, writes, flushes, cuts and the switch to writes
// past the cache go into a log and answer as the test says, over a file of the size the test gives.

#include "Platform/EraseCalls.h"

#include <QString>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <utility>
#include <vector>

class RecordingEraseCalls : public LinuxEraseCalls
{
public:
    qint64 size = -1; // the size status() answers for an opened file (-1: its real size)
    // The stretches of data, as [start, end); empty: the whole file is data.
    std::vector<std::pair<qint64, qint64>> data;

    // Failures, by the number of the call of that kind (0-based); -1: never.
    int failSeekAt = -1;
    int failFlushAt = -1;
    int flushErrno = EIO;
    // The answer of the n-th write asked for length bytes (default: all of them).
    std::function<qint64(int n, qint64 length)> writeAnswer;
    // What directAlignment answers: 0, the file system takes no writes past the cache.
    qint64 directAlign = 0;
    // The answer of the n-th write past the cache asked for length bytes (default: all of them).
    std::function<qint64(int n, qint64 length)> directAnswer;

    // What fileSystemType and inodeFlags answer (-1: the real file system's; NoInodeFlags: the
    // file system keeps none).
    static constexpr int NoInodeFlags = -2;
    qint64 fileSystem = -1;
    int inodeFlagBits = -1;

    // Runs just before a file is opened for its overwrite (after the engine looked at its entry).
    std::function<void()> beforeOpen;

    QStringList log;

    int openForWriting(const OpenFolder& folder, const QByteArray& name) override
    {
        if (beforeOpen)
            beforeOpen();
        return LinuxEraseCalls::openForWriting(folder, name);
    }

    bool status(int fd, ItemStatus* st) override
    {
        if (!LinuxEraseCalls::status(fd, st))
            return false;
        if (size >= 0 && S_ISREG(st->mode))
            st->size = size;
        if (S_ISREG(st->mode))
            m_fileSize = st->size;
        return true;
    }

    qint64 seek(int, qint64 offset, int whence) override
    {
        const int n = m_seeks++;
        const char* kind = whence == SEEK_DATA ? "data" : whence == SEEK_HOLE ? "hole" : "set";
        log << QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(offset);
        if (n == failSeekAt) {
            errno = EIO;
            return -1;
        }
        if (whence == SEEK_SET)
            return offset;
        for (const auto& [start, end] : stretches()) {
            if (whence == SEEK_DATA && offset < end)
                return std::max(offset, start);
            if (whence == SEEK_HOLE && offset < end && offset >= start)
                return end;
        }
        if (whence == SEEK_HOLE && offset < m_fileSize)
            return offset; // in a hole already
        errno = ENXIO;
        return -1;
    }

    qint64 write(int, const char* bytes, qint64 length) override
    {
        const int n = m_writes++;
        for (qint64 i = 0; i < length; ++i) {
            if (bytes[i] != 0) {
                log << QStringLiteral("write of a non-zero byte");
                break;
            }
        }
        const qint64 answer = writeAnswer ? writeAnswer(n, length) : length;
        log << QStringLiteral("write %1 -> %2").arg(length).arg(answer);
        return answer;
    }

    qint64 directAlignment(int) override { return directAlign; }

    qint64 writeDirect(int, const char*, qint64 chunk, qint64 length) override
    {
        const int n = m_directWrites++;
        const qint64 answer = directAnswer ? directAnswer(n, length) : length;
        log << QStringLiteral("direct write %1 in %2 -> %3").arg(length).arg(chunk).arg(answer);
        return answer;
    }

    bool flush(int) override
    {
        const int n = m_flushes++;
        log << QStringLiteral("fsync");
        if (n == failFlushAt) {
            errno = flushErrno;
            return false;
        }
        return true;
    }

    bool truncate(int) override
    {
        log << QStringLiteral("truncate");
        return true;
    }

    quint64 fileSystemType(int fd) override
    {
        return fileSystem >= 0 ? quint64(fileSystem) : LinuxEraseCalls::fileSystemType(fd);
    }

    bool inodeFlags(int fd, int* flags) override
    {
        if (inodeFlagBits == NoInodeFlags) {
            errno = ENOTTY;
            return false;
        }
        if (inodeFlagBits < 0)
            return LinuxEraseCalls::inodeFlags(fd, flags);
        *flags = inodeFlagBits;
        return true;
    }

private:
    std::vector<std::pair<qint64, qint64>> stretches() const
    {
        if (!data.empty())
            return data;
        return {{0, m_fileSize}};
    }

    qint64 m_fileSize = 0;
    int m_seeks = 0;
    int m_writes = 0;
    int m_flushes = 0;
    int m_directWrites = 0;
};
