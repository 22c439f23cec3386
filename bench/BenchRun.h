#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Runs a whole process as a user would meet it and measures it: the wall time from its start to its
// end and its peak resident memory (through GNU time, when /usr/bin/time is installed).
struct ProcessRun {
    bool ok = false;       // started and exited with status 0
    double ms = 0;         // wall time, start to end
    qint64 peakBytes = 0;  // the program's own peak resident memory; 0 when it could not be taken
    QByteArray output;     // its standard output when asked for
};

namespace BenchRun {

// Runs program with arguments (an argument vector, no shell); standard error is passed through,
// standard output kept when keepOutput, else discarded. extraEnvironment holds "NAME=value" entries
// set for the child only.
ProcessRun runProcess(const QString& program, const QStringList& arguments, bool keepOutput = false,
                      const QStringList& extraEnvironment = {});

// This benchmark again, in a fresh process, with arguments (a benchmark reads them in its child
// mode): what a user meets right after launch.
ProcessRun runSelf(const QStringList& arguments, const QStringList& extraEnvironment = {});

// The number after "key " on a line of a child's output ("scan-ms 123.4"), or nothing.
std::optional<double> field(const QByteArray& output, const char* key);

// User and system time so far, in milliseconds: of this process, every thread (RUSAGE_SELF), or of
// its children that have ended (RUSAGE_CHILDREN).
double cpuMs(int who);

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
QByteArray loadAverage();

// Starts program with arguments (standard output discarded), lets it run warmUpMs, and answers the
// processor time (user and system, in milliseconds, from the kernel's accounting of the process)
// it takes over the next windowMs of wall time; then kills it. For contenders that run until they
// are stopped (a page left open, `top`): what they cost while they sit there, not their start.
// Nothing when it did not start or ended before the window closed.
std::optional<double> cpuWhileRunning(const QString& program, const QStringList& arguments, int warmUpMs, int windowMs,
                                      const QStringList& extraEnvironment = {});

} // namespace BenchRun

// Contenders timed in turn: every round runs each contender once, the order rotated from round to
// round so no one always runs first (or right after a cache-warming peer). A contender answers its
// milliseconds, or nothing when it failed; one failure ends the series.
class BenchRounds
{
public:
    using Run = std::function<std::optional<double>()>;

    void add(const QString& name, Run run);
    // Answers false (after saying which contender failed) when one failed.
    bool run(int rounds);
    double median(const QString& name) const;
    // Prints each contender's median and, for every contender after the first, the ratio of the
    // first to it: "ratio <first> / <other>: 1.07".
    void print() const;

private:
    struct Contender {
        QString name;
        Run run;
        std::vector<double> ms;
    };
    std::vector<Contender> m_contenders;
    int m_rounds = 0;
};
