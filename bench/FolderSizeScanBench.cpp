// Times the large-file page's own scan path (EumeRoot on its worker, the tree published every 2 s
// on the main thread as the page does, plus the last publish) against `du -sb` on the same generated
// tree (200,000 files in 20,000 folders), with a warm cache, and prints both figures and their ratio.
//
//   FolderSizeScanBench [folder]   the tree is made in a new folder inside folder (default: the
//                                  build folder) and removed afterwards
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "RightView/LagFiles/Tool/EumeRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Rounds = 5;
constexpr int PublishMs = 2000;

struct Scan {
    double ms = 0;
    quint64 total = 0;
    size_t nodes = 0;
    int publishes = 0;
};

size_t countNodes(const std::vector<FileNodePtr>& list)
{
    size_t count = list.size();
    for (const FileNodePtr& node : list)
        count += countNodes(node->children());
    return count;
}

// One scan as the page runs it: the worker builds, the main thread publishes on its tick.
Scan scanOnce(const QString& root)
{
    Scan scan;
    auto eume = std::make_shared<EumeRoot>();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(PublishMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        eume->tree()->publish();
        ++scan.publishes;
    });
    QElapsedTimer timer;
    timer.start();
    tick.start();
    eume->eumeAllRootFileNodeWithRootPath(root, {[&loop] {
                                              QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); },
                                                                        Qt::QueuedConnection);
                                          }});
    loop.exec();
    tick.stop();
    eume->tree()->publish();
    ++scan.publishes;
    scan.ms = double(timer.nsecsElapsed()) / 1e6;
    scan.total = eume->tree()->root()->size();
    scan.nodes = countNodes(eume->tree()->root()->children());
    return scan;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString root = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "foldersize-bench");
    if (root.isEmpty())
        return 1;
    const std::optional<quint64> expected = BenchTree::createAnnounced(root, Folders, Files, root);
    if (!expected)
        return 1;

    const QStringList duArguments{QStringLiteral("-sb"), QStringLiteral("--"), root};
    // Warm the cache with one pass of each.
    runProcess(QStringLiteral("du"), duArguments);
    Scan last = scanOnce(root);

    std::vector<double> scanMs;
    std::vector<double> duMs;
    bool duFailed = false;
    for (int round = 0; round < Rounds; ++round) {
        last = scanOnce(root);
        scanMs.push_back(last.ms);
        duMs.push_back(BenchTree::timeDu(duArguments, &duFailed));
    }
    BenchTree::remove(root);

    const double scanTime = BenchTree::median(scanMs);
    const double duTime = BenchTree::median(duMs);
    std::printf("page scan: %.1f ms (median of %d), %zu nodes, total %llu bytes (expected %llu), %d publishes\n",
                scanTime, Rounds, last.nodes, static_cast<unsigned long long>(last.total),
                static_cast<unsigned long long>(*expected), last.publishes);
    std::printf("du -sb:    %.1f ms (median of %d)%s\n", duTime, Rounds, duFailed ? " (du failed)" : "");
    std::printf("ratio page scan / du -sb: %.2f (target: at most 1.00)\n", scanTime / duTime);
    return last.total == *expected && !duFailed ? 0 : 1;
}
