// Times the junk folder walk (JunkWalk::recursiveScanDir) against `du -s` on the same generated
// tree (200,000 files in 20,000 folders), with a warm cache, and prints both figures, their ratio
// and the heap held per tree node.
//
//   JunkWalkBench [folder]   the tree is made in a new folder inside folder (default: the build
//                            folder) and removed afterwards
#include "BenchTree.h"
#include "JunkBenchSupport.h"

#include "Platform/ProcessRunner.h"
#include "RightView/CleanJunker/Tool/JunkWalk.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

using JunkBenchSupport::countNodes;
using JunkBenchSupport::heapInUse;

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Rounds = 5;

// One walk as a scan of one category does it: a fresh seen-path set and path list.
struct WalkResult {
    std::unique_ptr<KwTreeNode> root;
    QSet<QString> seen;
    TakenPaths categoryChildren;
    quint64 total = 0;
};

WalkResult walkOnce(JunkWalk& walk, const QString& folder)
{
    WalkResult result;
    result.root = std::make_unique<KwTreeNode>();
    result.total = walk.recursiveScanDir(folder, result.root.get(), result.seen, {}, 1, result.categoryChildren, 0, 10);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString root = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "junkwalk-bench");
    if (root.isEmpty())
        return 1;

    const std::optional<quint64> expected = BenchTree::createAnnounced(root, Folders, Files, root);
    if (!expected)
        return 1;

    JunkWalk walk;
    const QStringList duArguments{QStringLiteral("-s"), QStringLiteral("--"), root};
    // Warm the cache with one pass of each.
    runProcess(QStringLiteral("du"), duArguments);
    quint64 measured = walkOnce(walk, root).total;

    std::vector<double> walkMs;
    std::vector<double> duMs;
    bool duFailed = false;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        measured = walkOnce(walk, root).total;
        walkMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        duMs.push_back(BenchTree::timeDu(duArguments, &duFailed));
    }

    // Heap held by one walk's result: with the walk's path set and list, then the tree alone.
    malloc_trim(0);
    const size_t before = heapInUse();
    WalkResult kept = walkOnce(walk, root);
    const size_t withBookkeeping = heapInUse() - before;
    kept.seen.clear();
    kept.seen.squeeze();
    kept.categoryChildren.clear();
    const size_t treeOnly = heapInUse() - before;
    const qint64 nodes = countNodes(*kept.root);
    kept.root.reset();
    BenchTree::remove(root);

    const double walkTime = BenchTree::median(walkMs);
    const double duTime = BenchTree::median(duMs);
    std::printf("walk:  %.1f ms (median of %d), total %llu bytes (expected %llu), %lld nodes\n", walkTime, Rounds,
                static_cast<unsigned long long>(measured), static_cast<unsigned long long>(*expected),
                static_cast<long long>(nodes));
    std::printf("du -s: %.1f ms (median of %d)%s\n", duTime, Rounds, duFailed ? " (du failed)" : "");
    std::printf("ratio walk / du -s: %.2f (target for a whole scan: at most 1.50)\n", walkTime / duTime);
    std::printf("heap per node: %.0f bytes for the tree, %.0f bytes with the seen-path set and path list "
                "(target: at most 250)\n",
                double(treeOnly) / double(nodes), double(withBookkeeping) / double(nodes));
    return measured == *expected && !duFailed ? 0 : 1;
}
