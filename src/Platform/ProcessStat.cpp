/*
 * Reads a process's status line into a stack buffer and picks out the few values wanted. The name
 * is taken between the first "(" and the last ")", and the remaining fields are counted from
 * there. A failure at any step gives nothing, never a partly filled result.
 */
#include "Platform/ProcessStat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Steps over one blank-separated field; a wanted one (value given) must be an unsigned number.
bool nextField(const char*& at, const char* end, quint64* value)
{
    while (at < end && *at == ' ')
        ++at;
    const char* start = at;
    while (at < end && *at != ' ' && *at != '\n')
        ++at;
    if (at == start)
        return false;
    // Fields that are not wanted go unchecked, since some may be negative, such as a terminal
    // group of -1.
    if (!value)
        return true;
    quint64 number = 0;
    for (const char* c = start; c < at; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        number = number * 10 + quint64(*c - '0');
    }
    *value = number;
    return true;
}

} // namespace

std::optional<ProcessStat> ProcessStat::parse(const char* text, size_t size)
{
    const char* end = text + size;
    const char* open = static_cast<const char*>(std::memchr(text, '(', size));
    const char* close = nullptr;
    // Searches backwards because the name may hold ")": in "7 (a) b) S 1" the name is "a) b" and
    // the state is S.
    for (const char* at = end; at > text; --at)
        if (at[-1] == ')') {
            close = at - 1;
            break;
        }
    // Four bytes, as in ") S ", must remain so that the state and the position after it lie inside
    // the text.
    if (!open || !close || close < open || end - close < 4 || close[1] != ' ')
        return std::nullopt;
    ProcessStat stat;
    stat.name.assign(open + 1, close);
    stat.state = close[2];
    // After the state: ppid (field 4) up to rss (field 24); the start time is field 22.
    const char* at = close + 3;
    for (int field = 4; field <= 24; ++field) {
        quint64 value = 0;
        const bool wanted = field == 22 || field == 24;
        if (!nextField(at, end, wanted ? &value : nullptr))
            return std::nullopt;
        if (field == 22)
            stat.startTime = value;
        else if (field == 24)
            stat.residentPages = value;
    }
    return stat;
}

std::optional<ProcessStat> ProcessStat::read(qint64 pid) { return read(AT_FDCWD, pid); }

std::optional<ProcessStat> ProcessStat::read(int procFolder, qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    char name[48];
    // AT_FDCWD stands for the real /proc and gets an absolute path; any other descriptor gets a
    // path relative to it.
    std::snprintf(name, sizeof name, procFolder == AT_FDCWD ? "/proc/%lld/stat" : "%lld/stat", static_cast<long long>(pid));
    // O_NONBLOCK keeps the open from hanging on a pipe in a folder laid out like /proc.
    const int fd = ::openat(procFolder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    // A status line is a few hundred bytes; the kernel hands it over in one read.
    char line[1024];
    ssize_t size;
    do {
        size = ::read(fd, line, sizeof line);
    } while (size < 0 && errno == EINTR);
    ::close(fd);
    // A process can end between the open and the read, which then fails.
    if (size <= 0)
        return std::nullopt;
    return parse(line, size_t(size));
}
