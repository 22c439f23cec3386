// Times a whole junk scan (FastCleanScanFile::beginScan, the six categories, with a sink that
// hears every report on the main thread, as the page does) against `du -s` over the same roots:
// 200,000 junk files in 20,000 folders under a home folder's crash-report folder, warm cache.
// Prints both figures, their ratio, the heap per tree node and the resident memory per scanned file
// (the trees with their recorded identities), each held after the scan and at its peak.
//
//   JunkScanBench [folder]   the home folder is made in a new folder inside folder (default: the
//                            build folder) and removed afterwards
#include "BenchTree.h"
#include "JunkBenchSupport.h"

#include "Platform/Dispatch.h"
#include "Platform/ProcessRunner.h"
#include "Public/ProgramServices.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

using JunkBenchSupport::countNodes;
using JunkBenchSupport::heapInUse;
using JunkBenchSupport::processMemory;

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Rounds = 5;

// Hears the reports as the page does: the path line takes the latest path.
class Listener
{
public:
    void getProgress(int index) { lastCategory = index; }
    void getPath(const QString& path)
    {
        lastPath = path;
        ++paths;
        // The heap while the scan runs, every thousandth report: the peak includes what the scan
        // holds only until a category is done (its seen-path set, reports on their way).
        if (samplePeak && paths % 1000 == 0)
            peakHeap = std::max(peakHeap, heapInUse());
    }
    int lastCategory = -1;
    QString lastPath;
    qint64 paths = 0;
    bool samplePeak = false;
    size_t peakHeap = 0;
};

struct Scan {
    KwTreeNode::NodeList categories;
    double scanMs = 0;    // until beginScan returned
    double reportsMs = 0; // until the last report was heard as well
};

// Runs beginScan on the global queue, as the page does, while the main thread hears the reports.
Scan scanOnce(FastCleanScanFile& scanner, Listener& listener)
{
    Scan scan;
    const bool samplePeak = listener.samplePeak;
    listener = Listener();
    listener.samplePeak = samplePeak;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    FastCleanScanFile::Sink sink;
    sink.categoryFinished = [&listener](int category) { listener.getProgress(category); };
    sink.pathVisited = [&listener](const QString& path) { listener.getPath(path); };
    dispatchAsyncGlobal([&, sink = FastCleanScanFile::onMainThread(sink)] {
        scan.categories = scanner.beginScan(sink).categories;
        scan.scanMs = double(timer.nsecsElapsed()) / 1e6;
        // Queued behind every report of the scan.
        dispatchAsyncMain([&loop] { loop.quit(); });
    });
    loop.exec();
    // The last reports come a moment after the scan.
    while (listener.lastCategory != 5)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    scan.reportsMs = double(timer.nsecsElapsed()) / 1e6;
    return scan;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString home = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "junkscan-bench");
    if (home.isEmpty())
        return 1;
    const QString root = home + QStringLiteral("/Library/Logs/DiagnosticReports");
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(root));
        BenchTree::remove(home);
        return 1;
    }
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);

    const std::optional<quint64> expected = BenchTree::createAnnounced(root, Folders, Files, home);
    if (!expected)
        return 1;

    ProgramServices program;
    FastCleanScanFile scanner(FastCleanScanFile::Services::from(program.services()));
    Listener listener;

    const QStringList duArguments{QStringLiteral("-s"), QStringLiteral("--"), root};
    // Warm the cache with one pass of each; the first scan also gives the memory figure.
    runProcess(QStringLiteral("du"), duArguments);
    const size_t heapBefore = heapInUse();
    const qint64 residentBefore = processMemory("VmRSS");
    const qint64 peakBefore = processMemory("VmHWM");
    listener.samplePeak = true;
    Scan scan = scanOnce(scanner, listener);
    const size_t heapAfter = heapInUse();
    const qint64 residentAfter = processMemory("VmRSS");
    const qint64 peakAfter = processMemory("VmHWM");
    const size_t heapPeak = std::max(listener.peakHeap, heapAfter);
    listener.samplePeak = false;
    qint64 nodes = 0;
    for (const auto& category : scan.categories)
        nodes += countNodes(*category);
    const quint64 measured = quint64(scan.categories[0]->nodeSize());
    scan.categories.clear();

    std::vector<double> scanMs;
    std::vector<double> reportsMs;
    std::vector<double> duMs;
    bool duFailed = false;
    for (int round = 0; round < Rounds; ++round) {
        const Scan timed = scanOnce(scanner, listener);
        scanMs.push_back(timed.scanMs);
        reportsMs.push_back(timed.reportsMs);

        duMs.push_back(BenchTree::timeDu(duArguments, &duFailed));
    }
    const qint64 pathsHeard = listener.paths;
    BenchTree::remove(home);

    const double scanTime = BenchTree::median(scanMs);
    const double reportsTime = BenchTree::median(reportsMs);
    const double duTime = BenchTree::median(duMs);
    std::printf("scan:           %.1f ms (median of %d), %lld nodes, %lld path reports heard, system junk %llu bytes "
                "(expected %llu)\n",
                scanTime, Rounds, static_cast<long long>(nodes), static_cast<long long>(pathsHeard),
                static_cast<unsigned long long>(measured), static_cast<unsigned long long>(*expected));
    std::printf("with reports:   %.1f ms (median of %d)\n", reportsTime, Rounds);
    std::printf("du -s:          %.1f ms (median of %d)%s\n", duTime, Rounds, duFailed ? " (du failed)" : "");
    std::printf("ratio scan / du -s: %.2f (target: at most 1.50)\n", scanTime / duTime);
    const auto perNode = [nodes](size_t heap, size_t before) {
        return nodes > 0 ? double(heap > before ? heap - before : 0) / double(nodes) : 0.0;
    };
    std::printf("heap per node: %.0f bytes held after the scan, %.0f bytes at the peak seen during it (target: at "
                "most 400)\n",
                perNode(heapAfter, heapBefore), perNode(heapPeak, heapBefore));
    // The peak counts from where the process stood before the scan (the higher of its resident
    // memory then and its earlier peak, which the scan's own peak must pass to show).
    const double held = double(residentAfter - residentBefore) / Files;
    const double peak = peakAfter > peakBefore ? double(peakAfter - residentBefore) / Files : held;
    std::printf("resident memory per scanned file: %.0f bytes held after the scan, %.0f bytes at its peak (target: "
                "at most 400)\n",
                held, peak);
    return measured == *expected && !duFailed ? 0 : 1;
}
