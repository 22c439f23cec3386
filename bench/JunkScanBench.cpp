// Times the junk scan as a user meets it against `du -s` over the same roots: 200,000 junk files in
// 20,000 folders under a home folder's crash-report folder, warm cache, on tmpfs by default.
//
// - The first scan in a fresh process: this program again as a child (HOME set, the program's
//   services made, one scan run as the page runs it from the click: FastCleanScanFile::beginScan on
//   the global queue through a LifeToken, its reports heard on the main thread through the page's
//   relay), timed from the click until the trees are delivered and every report heard. In turn with
//   `du -s` as a whole process, the order rotated every round, in several series so that the
//   spread between series of the same tree shows.
// - Later scans in one process, in turn with `du -s`.
// - Memory per scanned file, in the child: the resident memory after the scan and at its peak, and
//   the heap the trees hold after the scan; each counted from where the child stood right before
//   the click. The most the heap held while the scan ran is sampled in children of their own,
//   which are not timed: reading the heap's figures locks the allocator the scan works with.
//
//   JunkScanBench [folder]   the home folder is made in a new folder inside folder (default:
//                            /dev/shm when it is there, else the build folder) and removed afterwards
//   JunkScanBench --scan-child <home> <expected bytes> [heap]   the child: one scan, figures as
//                            "key value"; with "heap", the heap's peak sampled while it runs
#include "BenchRun.h"
#include "BenchTree.h"
#include "JunkBenchSupport.h"

#include "Platform/BackgroundWork.h"
#include "Program/ProgramServices.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"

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
using JunkBenchSupport::heapInUse;
using JunkBenchSupport::processMemory;

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Series = 3;
constexpr int Rounds = 5;
constexpr double TimeTarget = 1.5;
constexpr double MemoryTarget = 250;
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
};

// One scan as the page runs it from the click: beginScan on the global queue through a LifeToken,
// the sink's reports on the main thread through the scanner's relay, the result delivered there.
Scan scanOnce(const std::shared_ptr<FastCleanScanFile>& scanner, Listener& listener)
{
    Scan scan;
    const bool samplePeak = listener.samplePeak;
    listener = Listener();
    listener.samplePeak = samplePeak;
    LifeToken life;
    QEventLoop loop;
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
    life.runInBackground([scanner, sink = FastCleanScanFile::onMainThread(sink)] { return scanner->beginScan(sink); },
                         [&](FastCleanScanFile::Result result) {
                             scan.categories = std::move(result.categories);
                             scan.resultMs = double(timer.nsecsElapsed()) / 1e6;
                             delivered = true;
                         });
    while (!delivered || listener.lastCategory != 5)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    scan.ms = double(timer.nsecsElapsed()) / 1e6;
    return scan;
}

qint64 nodesOf(const KwTreeNode::NodeList& categories)
{
    qint64 nodes = 0;
    for (const auto& category : categories)
        nodes += countNodes(*category);
    return nodes;
}

// The child: one scan in this fresh process, its figures on standard output.
int runChild(const char* home, const char* expectedText, bool sampleHeap)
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
    const quint64 measured = quint64(scan.categories.at(0)->nodeSize());
    std::printf("scan-ms %.3f\nresult-ms %.3f\n", scan.ms, scan.resultMs);
    for (size_t category = 0; category < listener.categoryMs.size(); ++category)
        std::printf("category-%zu-heard-ms %.3f\n", category, listener.categoryMs[category]);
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

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], ChildMode) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(argv[2], argv[3], argc == 5 && std::strcmp(argv[4], "heap") == 0);
    }
    QCoreApplication app(argc, argv);
    QByteArray base = BenchTree::baseFolder(argc, argv);
    if (argc < 2 && QDir(QStringLiteral("/dev/shm")).exists())
        base = "/dev/shm";
    const QString home = BenchTree::makeWorkFolder(base, "junkscan-bench");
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

    const QStringList duArguments{QStringLiteral("-s"), QStringLiteral("--"), root};
    const QStringList childArguments{QString::fromLatin1(ChildMode), home, QString::number(*expected)};

    // What every child said, by key, over all series.
    std::map<QByteArray, std::vector<double>> childFigures;
    std::vector<double> childProcessMs;
    std::vector<double> childProcessPeak;
    const auto firstScan = [&]() -> std::optional<double> {
        const ProcessRun run = BenchRun::runSelf(childArguments);
        const std::optional<double> ms = BenchRun::field(run.output, "scan-ms");
        if (!run.ok || !ms)
            return std::nullopt;
        for (const char* key : {"scan-ms", "result-ms", "nodes", "paths-heard", "heap-held", "resident-held",
                                "resident-peak"})
            childFigures[key].push_back(BenchRun::field(run.output, key).value_or(0));
        childProcessMs.push_back(run.ms);
        childProcessPeak.push_back(double(run.peakBytes));
        return ms;
    };
    std::vector<double> duMs; // every du run of the series
    bool inSeries = false;
    const auto du = [&]() -> std::optional<double> {
        const ProcessRun run = BenchRun::runProcess(QStringLiteral("du"), duArguments);
        if (!run.ok)
            return std::nullopt;
        if (inSeries)
            duMs.push_back(run.ms);
        return run.ms;
    };

    // Warm the cache with a few passes of each, not counted: right after the tree is made, the
    // first passes over it run slower for a while than later ones.
    bool ok = true;
    for (int pass = 0; ok && pass < 3; ++pass)
        ok = du() && firstScan();
    childFigures.clear();
    childProcessMs.clear();
    childProcessPeak.clear();

    std::vector<double> seriesRatios;
    inSeries = true;
    for (int series = 0; ok && series < Series; ++series) {
        std::printf("\nseries %d of %d: first scan in a fresh process, in turn with du -s\n", series + 1, Series);
        BenchRounds rounds;
        rounds.add(QStringLiteral("first scan in a fresh process"), firstScan);
        rounds.add(QStringLiteral("du -s (whole process)"), du);
        ok = rounds.run(Rounds);
        if (!ok)
            break;
        rounds.print();
        const double peer = rounds.median(QStringLiteral("du -s (whole process)"));
        seriesRatios.push_back(peer > 0 ? rounds.median(QStringLiteral("first scan in a fresh process")) / peer : 0);
    }

    inSeries = false;

    // The heap's peak, in children of their own.
    std::vector<double> heapPeaks;
    for (int run = 0; ok && run < Series; ++run) {
        const ProcessRun child = BenchRun::runSelf(childArguments + QStringList{QStringLiteral("heap")});
        const std::optional<double> peak = BenchRun::field(child.output, "heap-peak");
        ok = child.ok && peak;
        if (ok)
            heapPeaks.push_back(*peak);
    }

    // Later scans in this process: the first one here is not counted.
    double laterRatio = 0;
    if (ok) {
        std::printf("\nlater scans in one process, in turn with du -s\n");
        ProgramServices program;
        const auto scanner =
            std::make_shared<FastCleanScanFile>(FastCleanScanFile::Services::from(program.services()));
        Listener listener;
        ok = quint64(scanOnce(scanner, listener).categories.at(0)->nodeSize()) == *expected;
        BenchRounds rounds;
        rounds.add(QStringLiteral("later scan in the same process"), [&]() -> std::optional<double> {
            const Scan scan = scanOnce(scanner, listener);
            if (quint64(scan.categories.at(0)->nodeSize()) != *expected)
                return std::nullopt;
            return scan.ms;
        });
        rounds.add(QStringLiteral("du -s (whole process)"), du);
        ok = ok && rounds.run(Rounds);
        if (ok) {
            rounds.print();
            const double peer = rounds.median(QStringLiteral("du -s (whole process)"));
            laterRatio = peer > 0 ? rounds.median(QStringLiteral("later scan in the same process")) / peer : 0;
        }
    }
    BenchTree::remove(home);
    if (!ok) {
        std::fprintf(stderr, "a contender failed or measured another size than the %llu bytes made\n",
                     static_cast<unsigned long long>(*expected));
        return 1;
    }

    const auto median = [&](const char* key) { return BenchTree::median(childFigures[key]); };
    const Spread ratios = spreadOf(seriesRatios);
    std::printf("\n%d files in %d folders; each child scanned %.0f nodes and heard %.0f path reports\n", Files,
                Folders, median("nodes"), median("paths-heard"));
    std::printf("first scan in a fresh process: click to the trees shown %.1f ms, to the last report %.1f ms "
                "(medians over %d runs); the whole child process %.1f ms\n",
                median("result-ms"), median("scan-ms"), Series * Rounds, BenchTree::median(childProcessMs));
    const Spread ours = spreadOf(childFigures["scan-ms"]);
    const Spread peer = spreadOf(duMs);
    std::printf("every run of the series: first scan min %.1f, median %.1f, max %.1f ms; du -s min %.1f, median "
                "%.1f, max %.1f ms\n",
                ours.min, ours.median, ours.max, peer.min, peer.median, peer.max);
    std::printf("ratio first scan / du -s, medians of %d series: min %.2f, median %.2f, max %.2f "
                "(target: at most %.2f, stable)\n",
                Series, ratios.min, ratios.median, ratios.max, TimeTarget);
    std::printf("ratio later scan / du -s: %.2f (target: at most %.2f)\n", laterRatio, TimeTarget);
    const auto perFile = [](double bytes) { return bytes / Files; };
    std::printf("heap per scanned file: %.0f bytes held after the scan, %.0f bytes at its peak "
                "(target: at most %.0f)\n",
                perFile(median("heap-held")), perFile(BenchTree::median(heapPeaks)), MemoryTarget);
    std::printf("resident memory per scanned file: %.0f bytes held after the scan, %.0f bytes at its peak "
                "(target: at most %.0f); the whole child's peak %.1f MiB\n",
                perFile(median("resident-held")), perFile(median("resident-peak")), MemoryTarget,
                BenchTree::median(childProcessPeak) / (1024.0 * 1024.0));
    return 0;
}
