// Times the large-file page's own scan path (EumeRoot run on a worker through the page's LifeToken,
// the tree published every 2 s on the main thread as the page does, plus the last publish) against `du -sb` on the same generated
// tree (200,000 files in 20,000 folders), with a warm cache, and prints both figures and their ratio.
//
//   FolderSizeScanBench [folder]   the tree is made in a new folder inside folder (default: the
//                                  build folder) and removed afterwards
#include "BenchTree.h"

#include "Platform/BackgroundWork.h"
#include "Platform/ProcessRunner.h"
#include "Public/ProgramServices.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/LagFiles/Tool/Progress.h"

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

// One scan as the page runs it: the controller prepares it, the worker builds, the main thread
// publishes on its tick and hears the end through the LifeToken.
Scan scanOnce(const AppServices& app, const QString& root)
{
    Scan scan;
    Controller controller(Controller::Services::from(app));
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
    scan.total = eume->tree()->root()->size();
    scan.nodes = countNodes(eume->tree()->root()->children());
    return scan;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ProgramServices program;
    const QString root = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "foldersize-bench");
    if (root.isEmpty())
        return 1;
    const std::optional<quint64> expected = BenchTree::createAnnounced(root, Folders, Files, root);
    if (!expected)
        return 1;

    const QStringList duArguments{QStringLiteral("-sb"), QStringLiteral("--"), root};
    // Warm the cache with one pass of each.
    runProcess(QStringLiteral("du"), duArguments);
    Scan last = scanOnce(program.services(), root);

    std::vector<double> scanMs;
    std::vector<double> duMs;
    bool duFailed = false;
    for (int round = 0; round < Rounds; ++round) {
        last = scanOnce(program.services(), root);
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
