#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a program with an argument vector (never a shell string) and collects its output.
struct ProcessResult {
    bool started = false;  // the program could be started at all
    bool crashed = false;  // ended by a signal
    bool timedOut = false; // killed after the time-out
    int exitCode = -1;
    bool outputTooLarge = false; // killed for writing more than the bound (crashed is set too)
    QByteArray output;      // standard output, or both streams when merged
    QByteArray errorOutput; // standard error when the streams are separate
};

enum class OutputChannels { Separate, Merged };

// A macOS program the system lacks runs as the application's compatibility tool for it
// (Platform/CompatibilityTools.h).
//
// The most a program may write (both streams together) unless the caller gives its own bound: the
// largest output anything reads whole, a property list (PropertyList::maxFileBytes).
constexpr qint64 kDefaultOutputLimitBytes = 8 * 1024 * 1024;

// Waits for the program to end. A negative time-out waits for ever. A program that writes more
// than maxOutputBytes is killed as soon as it does (outputTooLarge), so a runaway tool cannot fill
// the memory; what is kept of its output is cut at the bound. Safe on any thread.
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         OutputChannels channels = OutputChannels::Separate, const QByteArray& input = {},
                         int timeoutMs = -1, qint64 maxOutputBytes = kDefaultOutputLimitBytes);

// Starts the program and does not wait for it; answers whether it could be started.
bool startDetachedProcess(const QString& program, const QStringList& arguments);

// The same, answering the started program's process id in *pid.
bool startDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid);
