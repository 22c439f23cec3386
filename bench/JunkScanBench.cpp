// Times the junk scan as a user meets it against `du -s` over the same files, on two trees of
// 200,000 junk files in 20,000 folders, each under a home folder of its own, warm cache, on tmpfs by
// default: the crash-report folder (one root of the system junk) and a user's caches folder (one
// folder per installed application, each with nested caches: the application junk). The two trees
// hold the same files; only their shape and the category that shows them differ.
//
// - The first scan in a fresh process: this program again as a child (HOME set, the program's
//   services made, one scan run as the page runs it from the click: FastCleanScanFile::beginScan on
//   the global queue through a LifeToken, its reports heard on the main thread through the page's
//   relay), timed from the click until the trees are delivered and every report heard. In turn with
//   `du -s` of each tree as a whole process, the order rotated every round, in several series so
//   that the spread between series shows. Beside the wall times: the CPU time (user + system) of
//   each whole process, and of the scan itself in the child.
// - Later scans in one process, both trees and both ways (the page's path, and no reports at all:
//   what the relay costs), in turn with `du -s`.
// - Memory per scanned file, in the child: the resident memory after the scan and at its peak, and
//   the heap the trees hold after the scan; each counted from where the child stood right before
//   the click. The heap is the allocator's: the tree's nodes live in blocks of their own, which
//   only the resident figures show, and those decide. The most the heap held while the scan ran is sampled in children of their own,
//   which are not timed: reading the heap's figures locks the allocator the scan works with.
//
//   JunkScanBench [folder]   the home folders are made in a new folder inside folder (default:
//                            /dev/shm when it is there, else the build folder) and removed afterwards
//   JunkScanBench --scan-child <home> <category> <expected bytes> [heap]   the child: one scan of the
//                            home, the category's bytes checked, figures as "key value"; with "heap",
//                            the heap's peak sampled while it runs
#include "BenchRun.h"
#include "BenchTree.h"
#include "JunkBenchSupport.h"

#include "Platform/BackgroundWork.h"
#include "Program/ProgramServices.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

using JunkBenchSupport::countNodes;
using JunkBenchSupport::CpuTime;
using JunkBenchSupport::cpuTime;
using JunkBenchSupport::heapInUse;
using JunkBenchSupport::processMemory;

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Applications = 200;
constexpr int Series = 3;
constexpr int Rounds = 7;
constexpr double MemoryTarget = 220;
constexpr double CachesToCrashReportsTarget = 1.1;
const char* const ChildMode = "--scan-child";

// Hears the reports as the page does: the progress takes the category, the path line the latest
// path.
struct Listener {
    int lastCategory = -1;
    QString lastPath;
    qint64 paths = 0;
    bool samplePeak = false;
    size_t peakHeap = 0;
    std::vector<double> categoryMs; // when each category's report was heard
};

struct Scan {
    KwTreeNode::NodeList categories;
    double resultMs = 0; // from the click until the trees are delivered on the main thread
    double ms = 0;       // until every report has been heard as well
    CpuTime cpu;         // the process's CPU time (every thread) over the same span
};

// One scan as the page runs it from the click: beginScan on the global queue through a LifeToken,
// the sink's reports on the main thread through the scanner's relay, the result delivered there.
// withReports false: the same without a sink, so nothing is relayed.
Scan scanOnce(const std::shared_ptr<FastCleanScanFile>& scanner, Listener& listener, bool withReports = true)
{
    Scan scan;
    const bool samplePeak = listener.samplePeak;
    listener = Listener();
    listener.samplePeak = samplePeak;
    LifeToken life;
    const CpuTime cpuBefore = cpuTime(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    bool delivered = false;
    FastCleanScanFile::Sink sink;
    sink.categoryFinished = life.ifAlive([&listener, &timer](int category) {
        listener.lastCategory = category;
        listener.categoryMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    });
    sink.pathVisited = life.ifAlive([&listener](const QString& path) {
        listener.lastPath = path;
        // The heap while the scan runs, every thousandth report: the peak includes what the scan
        // holds only until a category is done.
        if (++listener.paths % 1000 == 0 && listener.samplePeak)
            listener.peakHeap = std::max(listener.peakHeap, heapInUse());
    });
    const FastCleanScanFile::Sink given = withReports ? FastCleanScanFile::onMainThread(sink) : FastCleanScanFile::Sink();
    life.runInBackground([scanner, given] { return scanner->beginScan(given); },
                         [&](FastCleanScanFile::Result result) {
                             scan.categories = std::move(result.categories);
                             scan.resultMs = double(timer.nsecsElapsed()) / 1e6;
                             delivered = true;
                         });
    while (!delivered || (withReports && listener.lastCategory != 5))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    scan.ms = double(timer.nsecsElapsed()) / 1e6;
    scan.cpu = cpuTime(RUSAGE_SELF) - cpuBefore;
    return scan;
}

qint64 nodesOf(const KwTreeNode::NodeList& categories)
{
    qint64 nodes = 0;
    for (const auto& category : categories)
        nodes += countNodes(*category);
    return nodes;
}

quint64 bytesOf(const Scan& scan, int category)
{
    return size_t(category) < scan.categories.size() ? quint64(scan.categories[size_t(category)]->nodeSize()) : 0;
}

// The child: one scan in this fresh process, its figures on standard output.
int runChild(const char* home, int category, const char* expectedText, bool sampleHeap)
{
    ::setenv("HOME", home, 1);
    ProgramServices program;
    const auto scanner =
        std::make_shared<FastCleanScanFile>(FastCleanScanFile::Services::from(program.services()));
    Listener listener;
    listener.samplePeak = sampleHeap;
    const size_t heapBefore = heapInUse();
    const qint64 residentBefore = processMemory("VmRSS");
    Scan scan = scanOnce(scanner, listener);
    const size_t heapAfter = heapInUse();
    const qint64 residentAfter = processMemory("VmRSS");
    const qint64 residentPeak = processMemory("VmHWM");
    const size_t heapPeak = std::max(listener.peakHeap, heapAfter);
    const quint64 measured = bytesOf(scan, category);
    std::printf("scan-ms %.3f\nresult-ms %.3f\nscan-cpu-ms %.3f\nscan-user-ms %.3f\n", scan.ms, scan.resultMs,
                scan.cpu.total(), scan.cpu.user);
    for (size_t index = 0; index < listener.categoryMs.size(); ++index)
        std::printf("category-%zu-heard-ms %.3f\n", index, listener.categoryMs[index]);
    std::printf("nodes %lld\npaths-heard %lld\nbytes %llu\n", static_cast<long long>(nodesOf(scan.categories)),
                static_cast<long long>(listener.paths), static_cast<unsigned long long>(measured));
    std::printf("heap-held %lld\nheap-peak %lld\n", static_cast<long long>(heapAfter) - qint64(heapBefore),
                static_cast<long long>(heapPeak) - qint64(heapBefore));
    std::printf("resident-held %lld\nresident-peak %lld\n", static_cast<long long>(residentAfter - residentBefore),
                static_cast<long long>(std::max(residentPeak, residentAfter) - residentBefore));
    std::fflush(stdout);
    return measured == std::strtoull(expectedText, nullptr, 10) ? 0 : 1;
}

// min / median / max of values.
struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spreadOf(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    return {*std::min_element(values.begin(), values.end()), BenchTree::median(values),
            *std::max_element(values.begin(), values.end())};
}

double median(const std::vector<double>& values) { return values.empty() ? 0 : BenchTree::median(values); }
double ratio(double ours, double peer) { return peer > 0 ? ours / peer : 0; }

// One of the two trees, with everything measured on it.
struct Tree {
    QString name;     // "caches", "crash reports"
    QString home;     // the home folder the scan is given
    QString root;     // the tree itself, what du is given
    int category = 0; // the category that shows it
    quint64 expected = 0;
    double target = 0; // at most this many times du -s

    std::map<QByteArray, std::vector<double>> child; // what every counted child said, by key
    std::vector<double> childMs, childCpuMs, childPeak; // the whole child processes
    std::vector<double> duMs, duCpuMs, duUserMs;        // du -s in the series
    std::vector<double> seriesRatios;                   // per series: median first scan / median du
    std::vector<double> heapPeaks;
    std::vector<double> laterMs, laterCpuMs, laterUserMs, plainMs, plainCpuMs, laterDuMs;

    QString firstName() const { return QStringLiteral("first scan, ") + name; }
    QString duName() const { return QStringLiteral("du -s, ") + name; }
    QStringList childArguments() const
    {
        return {QString::fromLatin1(ChildMode), home, QString::number(category), QString::number(expected)};
    }
};

// A whole process run by runner, with its CPU time (its own and its children's).
template <class Runner>
ProcessRun measured(Runner runner, CpuTime* cpu)
{
    const CpuTime before = cpuTime(RUSAGE_CHILDREN);
    ProcessRun run = runner();
    *cpu = cpuTime(RUSAGE_CHILDREN) - before;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], ChildMode) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(argv[2], std::atoi(argv[3]), argv[4], argc == 6 && std::strcmp(argv[5], "heap") == 0);
    }
    QCoreApplication app(argc, argv);
    QByteArray base = BenchTree::baseFolder(argc, argv);
    if (argc < 2 && QDir(QStringLiteral("/dev/shm")).exists())
        base = "/dev/shm";
    const QString work = BenchTree::makeWorkFolder(base, "junkscan-bench");
    if (work.isEmpty())
        return 1;
    std::printf("load before: %s", JunkBenchSupport::loadAverage().constData());

    Tree caches;
    caches.name = QStringLiteral("caches");
    caches.home = work + QStringLiteral("/caches-home");
    caches.root = BenchTree::cachesFolder(caches.home);
    caches.category = JunkCategory::ApplicationJunk;
    caches.target = 1.5;
    Tree crash;
    crash.name = QStringLiteral("crash reports");
    crash.home = work + QStringLiteral("/crash-home");
    crash.root = crash.home + QStringLiteral("/Library/Logs/DiagnosticReports");
    crash.category = JunkCategory::SystemJunk;
    crash.target = 1.4;
    if (!QDir().mkpath(crash.root)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(crash.root));
        BenchTree::remove(work);
        return 1;
    }
    const std::optional<quint64> crashBytes = BenchTree::createAnnounced(crash.root, Folders, Files, work);
    if (!crashBytes)
        return 1;
    crash.expected = *crashBytes;
    const std::optional<quint64> cachesBytes =
        BenchTree::createCachesAnnounced(caches.root, BenchTree::applicationsFolder(caches.home), Applications,
                                         Folders, Files, work);
    if (!cachesBytes)
        return 1;
    caches.expected = *cachesBytes;
    Tree* const trees[] = {&caches, &crash};

    bool counted = false;
    const auto firstScan = [&](Tree& tree) -> std::optional<double> {
        CpuTime cpu;
        const ProcessRun run = measured([&] { return BenchRun::runSelf(tree.childArguments()); }, &cpu);
        const std::optional<double> ms = BenchRun::field(run.output, "scan-ms");
        if (!run.ok || !ms)
            return std::nullopt;
        if (counted) {
            for (const char* key : {"scan-ms", "result-ms", "scan-cpu-ms", "scan-user-ms", "nodes", "paths-heard",
                                    "heap-held", "resident-held", "resident-peak"})
                tree.child[key].push_back(BenchRun::field(run.output, key).value_or(0));
            tree.childMs.push_back(run.ms);
            tree.childCpuMs.push_back(cpu.total());
            tree.childPeak.push_back(double(run.peakBytes));
        }
        return ms;
    };
    const auto du = [&](Tree& tree, std::vector<double>* ms, std::vector<double>* cpuTimes) -> std::optional<double> {
        CpuTime cpu;
        const ProcessRun run = measured(
            [&] { return BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), tree.root}); },
            &cpu);
        if (!run.ok)
            return std::nullopt;
        if (ms)
            ms->push_back(run.ms);
        if (cpuTimes) {
            cpuTimes->push_back(cpu.total());
            tree.duUserMs.push_back(cpu.user);
        }
        return run.ms;
    };

    // Warm the cache with a few passes of each, not counted: right after a tree is made, the first
    // passes over it run slower for a while than later ones.
    bool ok = true;
    for (int pass = 0; ok && pass < 3; ++pass) {
        for (Tree* tree : trees)
            ok = ok && du(*tree, nullptr, nullptr) && firstScan(*tree);
    }

    counted = true;
    for (int series = 0; ok && series < Series; ++series) {
        std::printf("\nseries %d of %d: first scans in fresh processes, in turn with du -s, %d rounds\n", series + 1,
                    Series, Rounds);
        BenchRounds rounds;
        for (Tree* tree : trees) {
            rounds.add(tree->firstName(), [&, tree] { return firstScan(*tree); });
            rounds.add(tree->duName(), [&, tree] { return du(*tree, &tree->duMs, &tree->duCpuMs); });
        }
        ok = rounds.run(Rounds);
        if (!ok)
            break;
        rounds.print();
        for (Tree* tree : trees)
            tree->seriesRatios.push_back(ratio(rounds.median(tree->firstName()), rounds.median(tree->duName())));
    }
    counted = false;

    // The heap's peak, in children of their own.
    for (int run = 0; ok && run < Series; ++run) {
        for (Tree* tree : trees) {
            const ProcessRun child = BenchRun::runSelf(tree->childArguments() + QStringList{QStringLiteral("heap")});
            const std::optional<double> peak = BenchRun::field(child.output, "heap-peak");
            ok = ok && child.ok && peak;
            if (ok)
                tree->heapPeaks.push_back(*peak);
        }
    }

    // Later scans in this process, both trees, with and without reports: the first one of each here
    // is not counted.
    if (ok) {
        std::printf("\nlater scans in one process, in turn with du -s, %d rounds\n", Rounds);
        ProgramServices program;
        const auto scanner =
            std::make_shared<FastCleanScanFile>(FastCleanScanFile::Services::from(program.services()));
        Listener listener;
        const auto laterScan = [&](Tree& tree, bool withReports, std::vector<double>* ms, std::vector<double>* cpu,
                                   std::vector<double>* user) -> std::optional<double> {
            ::setenv("HOME", QFile::encodeName(tree.home).constData(), 1);
            const Scan scan = scanOnce(scanner, listener, withReports);
            if (bytesOf(scan, tree.category) != tree.expected)
                return std::nullopt;
            if (ms) {
                ms->push_back(scan.ms);
                cpu->push_back(scan.cpu.total());
                if (user)
                    user->push_back(scan.cpu.user);
            }
            return scan.ms;
        };
        for (Tree* tree : trees)
            ok = ok && laterScan(*tree, true, nullptr, nullptr, nullptr) && laterScan(*tree, false, nullptr, nullptr, nullptr);
        BenchRounds rounds;
        for (Tree* tree : trees) {
            rounds.add(QStringLiteral("later scan, ") + tree->name,
                       [&, tree] { return laterScan(*tree, true, &tree->laterMs, &tree->laterCpuMs, &tree->laterUserMs); });
            rounds.add(QStringLiteral("later scan without reports, ") + tree->name,
                       [&, tree] { return laterScan(*tree, false, &tree->plainMs, &tree->plainCpuMs, nullptr); });
            rounds.add(tree->duName(), [&, tree] { return du(*tree, &tree->laterDuMs, nullptr); });
        }
        ok = ok && rounds.run(Rounds);
        if (ok)
            rounds.print();
    }
    BenchTree::remove(work);
    if (!ok) {
        std::fprintf(stderr, "a contender failed or measured another size than the bytes made\n");
        return 1;
    }

    const auto perFile = [](double bytes) { return bytes / Files; };
    std::printf("\n%d files in %d folders in each tree; the caches of %d applications\n", Files, Folders, Applications);
    std::printf("du -s of the 200k tree (crash reports): median %.1f ms; of the caches %.1f ms\n",
                median(crash.duMs), median(caches.duMs));
    for (Tree* tree : trees) {
        const auto childMedian = [&](const char* key) { return median(tree->child[key]); };
        const Spread ratios = spreadOf(tree->seriesRatios);
        const Spread ours = spreadOf(tree->child["scan-ms"]);
        const Spread peer = spreadOf(tree->duMs);
        std::printf("\n%s (%s): each child scanned %.0f nodes and heard %.0f path reports\n", qPrintable(tree->name),
                    qPrintable(tree->root), childMedian("nodes"), childMedian("paths-heard"));
        std::printf("  first scan in a fresh process: click to the trees shown %.1f ms, to the last report %.1f ms "
                    "(medians over %d runs); the whole child process %.1f ms\n",
                    childMedian("result-ms"), childMedian("scan-ms"), Series * Rounds, median(tree->childMs));
        std::printf("  every run: first scan min %.1f, median %.1f, max %.1f ms; du -s min %.1f, median %.1f, "
                    "max %.1f ms\n",
                    ours.min, ours.median, ours.max, peer.min, peer.median, peer.max);
        std::printf("  ratio first scan / du -s, medians of %d series: min %.2f, median %.2f, max %.2f "
                    "(target: at most %.2f on a fast kernel)\n",
                    Series, ratios.min, ratios.median, ratios.max, tree->target);
        std::printf("  CPU (user + system): the scan %.1f ms, the whole child %.1f ms, du -s %.1f ms; "
                    "ratio scan / du -s %.2f, whole child / du -s %.2f\n",
                    childMedian("scan-cpu-ms"), median(tree->childCpuMs), median(tree->duCpuMs),
                    ratio(childMedian("scan-cpu-ms"), median(tree->duCpuMs)),
                    ratio(median(tree->childCpuMs), median(tree->duCpuMs)));
        std::printf("  user CPU alone (the program's own work): the first scan %.1f ms, a later scan %.1f ms, "
                    "du -s %.1f ms\n",
                    childMedian("scan-user-ms"), median(tree->laterUserMs), median(tree->duUserMs));
        std::printf("  later scan: %.1f ms (CPU %.1f ms), ratio to du -s %.2f; without reports %.1f ms (CPU %.1f "
                    "ms): the page's path costs %.2f x the scan alone (CPU %.2f x)\n",
                    median(tree->laterMs), median(tree->laterCpuMs), ratio(median(tree->laterMs), median(tree->laterDuMs)),
                    median(tree->plainMs), median(tree->plainCpuMs), ratio(median(tree->laterMs), median(tree->plainMs)),
                    ratio(median(tree->laterCpuMs), median(tree->plainCpuMs)));
        std::printf("  the allocator's heap per scanned file (the nodes' blocks aside): %.0f bytes held after the "
                    "scan, %.0f bytes at its peak\n",
                    perFile(childMedian("heap-held")), perFile(median(tree->heapPeaks)));
        std::printf("  resident memory per scanned file: %.0f bytes held after the scan, %.0f bytes at its peak "
                    "(target: at most %.0f); the whole child's peak %.1f MiB\n",
                    perFile(childMedian("resident-held")), perFile(childMedian("resident-peak")), MemoryTarget,
                    median(tree->childPeak) / (1024.0 * 1024.0));
    }
    std::printf("\ncaches / crash reports (target: at most %.2f): first scan %.2f, its CPU %.2f; later scan in one "
                "process %.2f, its CPU %.2f\n",
                CachesToCrashReportsTarget, ratio(median(caches.child["scan-ms"]), median(crash.child["scan-ms"])),
                ratio(median(caches.child["scan-cpu-ms"]), median(crash.child["scan-cpu-ms"])),
                ratio(median(caches.laterMs), median(crash.laterMs)),
                ratio(median(caches.laterCpuMs), median(crash.laterCpuMs)));
    std::printf("load after: %s", JunkBenchSupport::loadAverage().constData());
    return 0;
}
