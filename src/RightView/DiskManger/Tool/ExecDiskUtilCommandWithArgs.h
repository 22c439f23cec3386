#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// One run of the disk utility: what it printed on each of its streams and how it ended. The two
// streams are kept apart, so a diagnostic line never spoils a property list.
struct DiskUtilResult {
    bool started = false;      // the program could be started at all
    bool crashed = false;      // ended by a signal
    bool timedOut = false;     // stopped (killed and reaped) for taking longer than its time
    int exitStatus = -1;       // meaningful when started and not crashed
    QByteArray standardOutput;
    QByteArray standardError;

    // The program ran to its end and exited with status 0.
    bool succeeded() const { return started && !crashed && exitStatus == 0; }
};

// Runs the disk utility (the program at diskUtility, e.g. "/usr/sbin/diskutil") with an argument
// vector, waits for it and reads both streams in memory. Whatever the tool printed on its standard
// error is logged. An empty argument vector starts nothing and answers a result that did not start.
// A run that takes longer than timeoutMs (when not negative) is killed. Blocks the calling thread
// for the whole run.
DiskUtilResult runDiskUtil(const QString& diskUtility, const QStringList& arguments, int timeoutMs = -1);

// Runs the disk utility with the arguments and reads its standard output as a property list.
// Nothing when the arguments are empty (the tool is not run), when the tool cannot start, ends by a
// signal or with a non-zero status, takes longer than timeoutMs (when not negative; it is then
// killed), or when its output is not a property list: a failed run never yields a value, and no
// earlier run's output can stand in for it. *timedOut tells the run that ran out of time.
std::optional<QVariant> ExecDiskUtilCommandWithArgs(const QString& diskUtility, const QStringList& arguments,
                                                    int timeoutMs = -1, bool* timedOut = nullptr);
