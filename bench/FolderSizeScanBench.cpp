// Times the large-file page's own scan path (EumeRoot run on a worker through the page's LifeToken,
// the tree published every 2 s on the main thread as the page does, plus the last publish) beside
// `du -sb`, `ncdu -0 -o /dev/null` and `gdu -n` on the same generated tree (files in folders of ten
// files each, spread over 100 top-level folders), with a warm cache, the contenders in turn:
//
// - ours, first scan: a fresh process of this benchmark makes the program's services and scans
//   once, from the click to the last publish, as a user meets it right after launch;
// - ours, later scan: a scan in this process after earlier ones (at up to 200,000 files, which
//   keeps the default run near three minutes);
// - the peers as whole processes, output discarded.
//
// Prints the medians, the ratios of our first scan to each peer with their targets, the CPU time
// each took (user and system, all threads: the figure that does not move with the machine's other
// load), the machine's load before and after, and the memory the scan's tree keeps per file (heap
// in use after the scan, and the growth of the resident memory up to its peak) beside each peer's
// peak resident memory per file.
//
//   FolderSizeScanBench [folder] [--files N]... [--rounds N]
//       the trees are made in new folders inside folder (default: the build folder; use a tmpfs
//       such as /dev/shm) and removed afterwards; --files picks the sizes (default: 200000 and
//       1000000 files, one after the other); --rounds how many times each contender runs
//       (default 7)
//   FolderSizeScanBench --scan-child <root>
//       one scan in this process, printing "scan-ms", "scan-cpu-ms", "tree-bytes", "peak-bytes",
//       "nodes" and "total" lines (the fresh process the first contender runs)

#include "BenchRun.h"
#include "BenchTree.h"

#include "Platform/BackgroundWork.h"
#include "Program/ProgramServices.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/LagFiles/Tool/Progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <map>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

int g_rounds = 7;
constexpr int PublishMs = 2000;
constexpr int FilesPerFolder = 10;
constexpr double TargetToDu = 1.2;
constexpr double TargetBytesPerFile = 250;
constexpr int LaterScansUpTo = 200000;

struct Scan {
    double ms = 0;
    double cpuMs = 0; // user and system time of the whole process (every thread) during the scan
    quint64 total = 0;
    size_t nodes = 0;
    int publishes = 0;
};

size_t countNodes(const FileNode& node)
{
    size_t count = node.children().size();
    for (const FileNodePtr& child : node.children())
        count += countNodes(*child);
    return count;
}

// The heap in use (large blocks are mapped on their own and counted apart).
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A field of /proc/self/status in bytes: "VmRSS" (resident now) or "VmHWM" (the peak so far, of
// this process's own memory since it started).
qint64 processMemory(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    const size_t length = std::strlen(field);
    long long kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return qint64(kib) * 1024;
}

// One scan as the page runs it: the controller prepares it, the worker builds, the main thread
// publishes on its tick and hears the end through the LifeToken.
Scan scanOnce(Controller& controller, const QString& root)
{
    Scan scan;
    const auto pause = std::make_shared<Progress>();
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    LifeToken life;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(PublishMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        controller.tree()->publish();
        ++scan.publishes;
    });
    const double cpuBefore = BenchRun::cpuMs(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    tick.start();
    const std::shared_ptr<EumeRoot> eume = controller.newScan(root);
    life.runInBackground([eume, stop, pause] { return eume->run(*stop, *pause); },
                         [&loop](const EumeRoot::Result&) { loop.quit(); });
    loop.exec();
    tick.stop();
    eume->tree()->publish();
    ++scan.publishes;
    scan.ms = double(timer.nsecsElapsed()) / 1e6;
    scan.cpuMs = BenchRun::cpuMs(RUSAGE_SELF) - cpuBefore;
    scan.total = eume->tree()->root()->size();
    return scan;
}

// The fresh process: the program's services, one scan, and what its tree holds: the growth of the
// resident memory kept after the scan (the tree, and whatever the allocator kept of the scan's
// passing buffers) and up to its peak; the heap's growth is printed beside it.
int scanChild(const QString& root)
{
    const ProgramServices program;
    Controller controller(Controller::Services::from(program.services()));
    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = processMemory("VmRSS");
    const Scan scan = scanOnce(controller, root);
    const qint64 heapAfter = heapInUse();
    const qint64 residentAfter = processMemory("VmRSS");
    std::printf("scan-ms %.3f\n", scan.ms);
    std::printf("scan-cpu-ms %.3f\n", scan.cpuMs);
    std::printf("tree-bytes %lld\n", static_cast<long long>(residentAfter - residentBefore));
    std::printf("peak-bytes %lld\n", static_cast<long long>(processMemory("VmHWM") - residentBefore));
    std::printf("heap-bytes %lld\n", static_cast<long long>(heapAfter - heapBefore));
    std::printf("process-peak-bytes %lld\n", static_cast<long long>(processMemory("VmHWM")));
    std::printf("nodes %zu\n", countNodes(*controller.tree()->root()));
    std::printf("total %llu\n", static_cast<unsigned long long>(scan.total));
    return 0;
}

struct Measured {
    std::vector<double> cpuMs; // the whole process's
    std::vector<double> scanCpuMs; // ours: the scan's alone
    std::vector<double> treeBytes;
    std::vector<double> peakBytes;
    std::vector<double> processPeak;
};

double perFile(const std::vector<double>& values, int files)
{
    return values.empty() ? 0 : BenchTree::median(values) / double(files);
}

// One size: the tree made, the contenders in turn, the figures printed. Answers whether every run
// succeeded and every scan counted the tree's bytes.
bool benchSize(const QByteArray& base, int files)
{
    const int folders = std::max(files / FilesPerFolder, 1);
    const QString root = BenchTree::makeWorkFolder(base, "foldersize-bench");
    if (root.isEmpty())
        return false;
    const std::optional<quint64> expected = BenchTree::createAnnounced(root, folders, files, root);
    if (!expected)
        return false;

    const ProgramServices program;
    Controller controller(Controller::Services::from(program.services()));
    bool ok = true;
    std::map<QString, Measured> measured;
    BenchRounds rounds;
    rounds.add(QStringLiteral("ours, first scan (fresh process)"), [&]() -> std::optional<double> {
        const double cpuBefore = BenchRun::cpuMs(RUSAGE_CHILDREN);
        const ProcessRun run = BenchRun::runSelf({QStringLiteral("--scan-child"), root});
        const double cpu = BenchRun::cpuMs(RUSAGE_CHILDREN) - cpuBefore;
        const std::optional<double> ms = BenchRun::field(run.output, "scan-ms");
        const std::optional<double> total = BenchRun::field(run.output, "total");
        if (!run.ok || !ms || !total || quint64(*total) != *expected) {
            ok = false;
            return std::nullopt;
        }
        Measured& ours = measured[QStringLiteral("ours")];
        ours.cpuMs.push_back(cpu);
        ours.scanCpuMs.push_back(BenchRun::field(run.output, "scan-cpu-ms").value_or(0));
        ours.treeBytes.push_back(BenchRun::field(run.output, "tree-bytes").value_or(0));
        ours.peakBytes.push_back(BenchRun::field(run.output, "peak-bytes").value_or(0));
        ours.processPeak.push_back(BenchRun::field(run.output, "process-peak-bytes").value_or(0));
        return ms;
    });
    const bool later = files <= LaterScansUpTo;
    if (later)
        rounds.add(QStringLiteral("ours, later scan (same process)"), [&]() -> std::optional<double> {
            const Scan scan = scanOnce(controller, root);
            controller.clearTree();
            if (scan.total != *expected) {
                ok = false;
                return std::nullopt;
            }
            measured[QStringLiteral("later")].scanCpuMs.push_back(scan.cpuMs);
            return scan.ms;
        });
    const auto peer = [&](const QString& name, const QString& program, const QStringList& arguments) {
        rounds.add(name, [&measured, name, program, arguments]() -> std::optional<double> {
            const double cpuBefore = BenchRun::cpuMs(RUSAGE_CHILDREN);
            const ProcessRun run = BenchRun::runProcess(program, arguments);
            if (!run.ok)
                return std::nullopt;
            measured[name].cpuMs.push_back(BenchRun::cpuMs(RUSAGE_CHILDREN) - cpuBefore);
            measured[name].processPeak.push_back(double(run.peakBytes));
            return run.ms;
        });
    };
    const QString du = QStringLiteral("du -sb");
    const QString ncdu = QStringLiteral("ncdu -0 -o /dev/null");
    const QString gdu = QStringLiteral("gdu -n");
    peer(du, QStringLiteral("du"), {QStringLiteral("-sb"), QStringLiteral("--"), root});
    peer(ncdu, QStringLiteral("ncdu"), {QStringLiteral("-0"), QStringLiteral("-o"), QStringLiteral("/dev/null"), root});
    // Non-interactive, no progress, apparent sizes (as ours); the listing goes to /dev/null.
    peer(gdu, QStringLiteral("gdu"), {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-a"), root});

    // Warm the cache, and this process's scan path, once.
    BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-sb"), QStringLiteral("--"), root});
    if (later) {
        scanOnce(controller, root);
        controller.clearTree();
    }

    std::printf("\n== %d files in %d folders, %d rounds in turn ==\n", files, folders, g_rounds);
    std::printf("load average before: %s\n", BenchRun::loadAverage().constData());
    std::fflush(stdout);
    ok = rounds.run(g_rounds) && ok;
    std::printf("load average after:  %s\n", BenchRun::loadAverage().constData());
    BenchTree::remove(root);
    if (!ok) {
        std::fprintf(stderr, "a run failed or a scan did not count %llu bytes\n",
                     static_cast<unsigned long long>(*expected));
        return false;
    }
    rounds.print();

    const double first = rounds.median(QStringLiteral("ours, first scan (fresh process)"));
    const double laterMs = rounds.median(QStringLiteral("ours, later scan (same process)"));
    const double duMs = rounds.median(du);
    const double ncduMs = rounds.median(ncdu);
    const double gduMs = rounds.median(gdu);
    std::printf("first scan / du -sb:                %.2f (target: at most %.2f)\n", first / duMs, TargetToDu);
    std::printf("first scan / ncdu -0 -o /dev/null:  %.2f (target: below 1.00)\n", first / ncduMs);
    std::printf("first scan / gdu -n:                %.2f (target: below 1.00)\n", first / gduMs);
    if (later)
        std::printf("later scan / du -sb:                %.2f\n", laterMs / duMs);

    const Measured& ours = measured[QStringLiteral("ours")];
    const auto median = [](const std::vector<double>& values) { return values.empty() ? 0 : BenchTree::median(values); };
    std::printf("CPU time (user + system, every thread), medians: ours, first scan %.0f ms for the whole process"
                " (%.0f ms the scan itself)",
                median(ours.cpuMs), median(ours.scanCpuMs));
    if (later)
        std::printf(", later scan %.0f ms", median(measured[QStringLiteral("later")].scanCpuMs));
    std::printf("; du %.0f ms, ncdu %.0f ms, gdu %.0f ms\n", median(measured[du].cpuMs), median(measured[ncdu].cpuMs),
                median(measured[gdu].cpuMs));
    std::printf("memory per file, the large-file tree after the scan: %6.0f B (target: at most %.0f)\n",
                perFile(ours.treeBytes, files), TargetBytesPerFile);
    std::printf("memory per file, the large-file tree at its peak:    %6.0f B (target: at most %.0f;"
                " growth of the resident memory during the scan)\n",
                perFile(ours.peakBytes, files), TargetBytesPerFile);
    std::printf("peak resident memory per file, whole process: ours (first scan, with the program's"
                " libraries) %.0f B, du %.0f B,"
                " ncdu %.0f B, gdu %.0f B\n",
                perFile(ours.processPeak, files), perFile(measured[du].processPeak, files),
                perFile(measured[ncdu].processPeak, files), perFile(measured[gdu].processPeak, files));
    std::printf("(ncdu writing its export keeps no tree in memory; du keeps none either)\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--scan-child") == 0)
        return scanChild(QFile::decodeName(argv[2]));

    QByteArray base = BenchTree::baseFolder(1, argv); // the build folder
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            sizes.push_back(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            g_rounds = std::max(std::atoi(argv[++i]), 1);
        } else if (argv[i][0] != '-') {
            base = argv[i];
        } else {
            std::fprintf(stderr, "usage: FolderSizeScanBench [folder] [--files N]... [--rounds N]\n");
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {200000, 1000000};
    bool ok = true;
    for (const int files : sizes) {
        if (files < 1) {
            std::fprintf(stderr, "--files takes a positive number\n");
            return 2;
        }
        ok = benchSize(base, files) && ok;
    }
    std::printf("\nFigures taken with whatever else runs on the machine: rerun on a quiet machine for"
                " the record.\n");
    return ok ? 0 : 1;
}
