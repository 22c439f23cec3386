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
    QByteArray output;      // standard output, or both streams when merged
    QByteArray errorOutput; // standard error when the streams are separate
};

enum class OutputChannels { Separate, Merged };

// A macOS program the system lacks runs as the application's compatibility tool for it
// (Platform/CompatibilityTools.h).
//
// Waits for the program to end. A negative time-out waits for ever. Safe on any thread.
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         OutputChannels channels = OutputChannels::Separate, const QByteArray& input = {},
                         int timeoutMs = -1);

// Starts the program and does not wait for it; answers whether it could be started.
bool startDetachedProcess(const QString& program, const QStringList& arguments);

// The same, answering the started program's process id in *pid.
bool startDetachedProcess(const QString& program, const QStringList& arguments, qint64* pid);
