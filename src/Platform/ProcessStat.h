#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

// What the kernel's status line of a process (/proc/<pid>/stat) tells: when it started, its
// command name, its state and its resident memory. One read of one small file: the listing reads it
// for every process at every turn, so it is read with plain system calls into a buffer on the stack.
struct ProcessStat {
    quint64 startTime = 0;     // the kernel's clock ticks since boot: with the id, which process it is
    std::string name;          // the command name; it changes when the process runs another program
    char state = 0;            // 'R', 'S', 'Z', ...
    quint64 residentPages = 0; // resident memory, in pages

    // Whether the process has ended and waits to be reaped.
    bool hasEnded() const { return state == 'Z' || state == 'X'; }

    // Parses a status line: "pid (name) state ppid ...". The name may hold blanks and parentheses,
    // so the fields are counted from the last ")". Nothing for a line that is cut short.
    static std::optional<ProcessStat> parse(const char* text, size_t size);

    // Reads the status of process pid from /proc, or from the process folder procFolder (an open
    // descriptor of /proc, or of a folder laid out like it). Nothing when there is no such process.
    static std::optional<ProcessStat> read(qint64 pid);
    static std::optional<ProcessStat> read(int procFolder, qint64 pid);
};
