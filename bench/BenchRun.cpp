/*
 * Starts programs as child processes and measures them: wall time and peak memory for a run to its
 * end, processor time over a window for one that keeps running. Both ways build an argument
 * vector, hand it to one posix_spawn helper and reap the child with waitpid. Figures a child
 * prints come back through its captured standard output and are looked up by key. On top of this,
 * a round runner calls stored callables in rotated order and keeps their milliseconds, from which
 * medians and ratios are worked out, so contenders are added first, then run, then printed.
 */
#include "BenchRun.h"

#include "BenchTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* GnuTime = "/usr/bin/time";

double nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Starts the program storage names first, with the arguments that follow it (an argument vector,
// no shell) and this process's environment with the entries ("NAME=value") added; its standard
// output goes to outputFd, or to /dev/null for -1. Answers its id, or -1 when it did not start.
pid_t spawn(std::vector<QByteArray>& storage, const QStringList& extraEnvironment, int outputFd)
{
    std::vector<char*> argv;
    // argv and envp hold bare pointers into the byte arrays, so each vector of arrays must be
    // complete before its pointers are taken and must stay unchanged until posix_spawnp returns.
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentStorage;
    for (char** entry = environ; *entry; ++entry)
        environmentStorage.emplace_back(*entry);
    for (const QString& entry : extraEnvironment)
        environmentStorage.push_back(QFile::encodeName(entry));
    std::vector<char*> envp;
    for (QByteArray& item : environmentStorage)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The descriptor dup2 makes does not inherit close-on-exec, so the program keeps its standard
    // output even if outputFd itself closes at the exec.
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // A name without a slash is looked up in PATH. The error comes back as the return value, so
    // errno is not consulted.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", storage.front().constData());
        return -1;
    }
    return pid;
}

// The user and system time a running process has taken so far, in milliseconds; nothing when it
// has ended.
std::optional<double> processorMs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces or parentheses, so only the last ')' marks its end. Skipping
    // ") " puts field 3 at index 0, hence field 14 at index 11. An ended child that is not yet
    // reaped still has this file, which is why state "Z" is checked as well.
    const qsizetype nameEnd = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // After the name: state (field 3) ..., utime is field 14 and stime field 15.
    if (nameEnd < 0 || fields.size() < 13 || fields.at(0) == "Z")
        return std::nullopt;
    static const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    // With 100 ticks per second, a utime of 150 and an stime of 50 give 200 * 1000 / 100 = 2000
    // ms.
    return double(fields.at(11).toULongLong() + fields.at(12).toULongLong()) * 1000.0 / ticksPerSecond;
}

void sleepMs(int ms)
{
    timespec wait{ms / 1000, long(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep stores the time left in wait, so the loop
    // sleeps only the remainder.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace

std::optional<double> BenchRun::cpuWhileRunning(const QString& program, const QStringList& arguments, int warmUpMs,
                                                int windowMs, const QStringList& extraEnvironment)
{
    // The program is started directly, not under GNU time: the figures are read by process id and
    // would otherwise be those of the time process.
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    const pid_t pid = spawn(storage, extraEnvironment, -1);
    if (pid < 0)
        return std::nullopt;
    sleepMs(warmUpMs);
    // There is no early return between the start and waitpid, so the child is killed and reaped
    // even when a sample is missing. Until it is reaped its id cannot be reused, so both samples
    // belong to the same process.
    const std::optional<double> before = processorMs(pid);
    sleepMs(windowMs);
    const std::optional<double> after = processorMs(pid);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!before || !after)
        return std::nullopt;
    return *after - *before;
}

ProcessRun BenchRun::runProcess(const QString& program, const QStringList& arguments, bool keepOutput,
                                const QStringList& extraEnvironment)
{
    ProcessRun run;
    // A child made straight from this process starts out with this process's resident memory on
    // its account (the peak survives its exec), so GNU time, a small process, stands between the
    // two and reports the program's own peak.
    QTemporaryFile peakFile;
    const bool measured = QFile::exists(QString::fromLatin1(GnuTime)) && peakFile.open();
    std::vector<QByteArray> storage;
    if (measured) {
        for (const char* item : {GnuTime, "-f", "%M", "-o"})
            storage.emplace_back(item);
        storage.push_back(QFile::encodeName(peakFile.fileName()));
    }
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));

    // Output goes to a file because nothing reads it until the child has ended; a full pipe would
    // block the child and waitpid with it.
    QTemporaryFile capture;
    if (keepOutput && !capture.open())
        return run;
    const double start = nowMs();
    const pid_t pid = spawn(storage, extraEnvironment, keepOutput ? capture.handle() : -1);
    if (pid < 0)
        return run;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    // This includes starting the child, and GNU time's own start when it stands in between.
    run.ms = nowMs() - start;
    if (measured) {
        peakFile.seek(0);
        // The last line: GNU time writes a note about a failed program before it.
        const QList<QByteArray> lines = peakFile.readAll().trimmed().split('\n');
        // %M is in units of 1024 bytes, so 20480 becomes 20971520. An empty file still splits into
        // one empty item, which reads as 0.
        run.peakBytes = lines.last().trimmed().toLongLong() * 1024;
    }
    // GNU time exits with the status of the program it ran, so the test serves both ways of
    // starting it.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (keepOutput) {
        // The child wrote through a duplicate of this descriptor, which shares its file offset, so
        // reading must first go back to the start.
        capture.seek(0);
        run.output = capture.readAll();
    }
    return run;
}

ProcessRun BenchRun::runSelf(const QStringList& arguments, const QStringList& extraEnvironment)
{
    return runProcess(QCoreApplication::applicationFilePath(), arguments, true, extraEnvironment);
}

std::optional<double> BenchRun::field(const QByteArray& output, const char* key)
{
    // The space belongs to the prefix, so the key "scan" does not match the line "scan-ms 123.4".
    // A matching line without a valid number is passed over and the search goes on.
    const QByteArray prefix = QByteArray(key) + ' ';
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        const double value = line.mid(prefix.size()).trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

double BenchRun::cpuMs(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QByteArray BenchRun::loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

void BenchRounds::add(const QString& name, Run run)
{
    m_contenders.push_back({name, std::move(run), {}});
}

bool BenchRounds::run(int rounds)
{
    const size_t count = m_contenders.size();
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < count; ++i) {
            // With three contenders the order is 0 1 2 in the first round, 1 2 0 in the second and
            // 2 0 1 in the third.
            Contender& contender = m_contenders[(size_t(round) + i) % count];
            const std::optional<double> ms = contender.run();
            if (!ms) {
                std::fprintf(stderr, "%s failed in round %d\n", qPrintable(contender.name), round + 1);
                return false;
            }
            contender.ms.push_back(*ms);
        }
        // Only completed rounds are counted; after a failure some contenders may hold one timing
        // more than this.
        m_rounds = round + 1;
    }
    return true;
}

double BenchRounds::median(const QString& name) const
{
    for (const Contender& contender : m_contenders) {
        // BenchTree::median needs at least one value, so a contender without timings answers 0
        // here. Names act as keys: with duplicates the first one added is found.
        if (contender.name == name)
            return contender.ms.empty() ? 0 : BenchTree::median(contender.ms);
    }
    return 0;
}

void BenchRounds::print() const
{
    for (const Contender& contender : m_contenders)
        std::printf("%-40s %9.1f ms (median of %d, in turn)\n", qPrintable(contender.name),
                    median(contender.name), m_rounds);
    if (m_contenders.empty())
        return;
    const Contender& first = m_contenders.front();
    // A ratio below 1 means the first contender took less time: 150 ms against 100 ms prints 1.50.
    // A zero median on the other side prints 0.00 instead of dividing by it.
    for (size_t i = 1; i < m_contenders.size(); ++i) {
        const double other = median(m_contenders[i].name);
        std::printf("ratio %s / %s: %.2f\n", qPrintable(first.name), qPrintable(m_contenders[i].name),
                    other > 0 ? median(first.name) / other : 0.0);
    }
}
