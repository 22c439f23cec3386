// What the process page costs while it sits open, beside `top -b -d 3`, with many processes of the
// user running: the page lists the user's applications every 3 s, top lists every process every
// 3 s. Both run as whole processes, in turn (BenchRounds, the order rotated each round); after a
// warm-up (the page's first listing, top's first screen), each one's processor time (user and
// system, the kernel's accounting of the process) is taken over a window of whole periods. Prints
// the medians per 3 s period, as milliseconds and as a share of one core, and the ratio page / top,
// with the machine's load before and after.
//
// The page is the program's own (ProgramServices, the page shown on Qt's offscreen platform, the
// CPU, memory and temperature figures included), in a fresh process of this benchmark with a home
// of its own. The sleeping processes are children of the benchmark that wait for a signal; they end
// with it. They are left to settle for a while before the first round, as a session's processes
// have been running for a while when the page is opened (the page reads a process that started a
// few seconds before at every listing: it may be a launcher's child about to run its program).
//
//   ProcessListBench [rounds [periods [processes]]]   defaults: 7 rounds, 10 periods of 3 s,
//                                                      2000 sleeping processes
#include "BenchRun.h"

#include "Program/ProgramServices.h"
#include "RightView/QuitApps/TaskManagerViewController.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int PeriodMs = 3000;
constexpr int WarmUpMs = 4000; // past the first listing and the first screen
constexpr const char* PageMode = "--page";
constexpr unsigned SettleSeconds = 11;

// The child mode: the process page as the program makes it, shown, until it is killed.
int runPage(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProgramServices program;
    TaskManagerViewController page(program.services());
    page.getView()->resize(800, 640);
    page.getView()->show();
    return app.exec();
}

// count processes that sleep until they are killed (or this one ends); answers their ids.
std::vector<pid_t> startSleepers(int count)
{
    std::vector<pid_t> sleepers;
    const pid_t parent = ::getpid();
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        if (pid < 0) {
            std::fprintf(stderr, "could start only %d sleeping processes\n", i);
            break;
        }
        sleepers.push_back(pid);
    }
    return sleepers;
}

void stopSleepers(const std::vector<pid_t>& sleepers)
{
    for (const pid_t pid : sleepers)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : sleepers)
        ::waitpid(pid, nullptr, 0);
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], PageMode) == 0)
        return runPage(argc, argv);

    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const int periods = argc > 2 ? std::atoi(argv[2]) : 10;
    const int count = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (rounds < 1 || periods < 1 || count < 0) {
        std::fprintf(stderr, "usage: ProcessListBench [rounds [periods [processes]]]\n");
        return 2;
    }
    // The sleepers are made before anything starts a thread.
    const std::vector<pid_t> sleepers = startSleepers(count);
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) {
        stopSleepers(sleepers);
        return 1;
    }

    ::sleep(SettleSeconds);
    std::printf("%zu sleeping processes of the user; %d rounds of %d periods of 3 s; load before: %s\n", sleepers.size(),
                rounds, periods, loadAverage().constData());
    std::fflush(stdout);
    const int windowMs = periods * PeriodMs;
    const auto perPeriod = [periods](std::optional<double> ms) -> std::optional<double> {
        if (!ms)
            return std::nullopt;
        return *ms / periods;
    };
    BenchRounds contenders;
    contenders.add(QStringLiteral("process page, CPU per 3 s"), [&] {
        return perPeriod(BenchRun::cpuWhileRunning(QCoreApplication::applicationFilePath(), {QString::fromLatin1(PageMode)},
                                                   WarmUpMs, windowMs,
                                                   {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("HOME=") + home.path(),
                                                    QStringLiteral("XDG_RUNTIME_DIR=") + home.path()}));
    });
    contenders.add(QStringLiteral("top -b -d 3, CPU per 3 s"), [&] {
        return perPeriod(BenchRun::cpuWhileRunning(QStringLiteral("top"), {QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("3")},
                                                   WarmUpMs, windowMs));
    });
    const bool ok = contenders.run(rounds);
    stopSleepers(sleepers);
    if (!ok)
        return 1;
    contenders.print();
    for (const char* name : {"process page, CPU per 3 s", "top -b -d 3, CPU per 3 s"})
        std::printf("%s: %.2f %% of a core\n", name, contenders.median(QString::fromLatin1(name)) / PeriodMs * 100.0);
    std::printf("load after: %s\n", loadAverage().constData());
    return 0;
}
