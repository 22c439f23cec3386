// Times the guarded deleter's recursive removal (FileOperations::removeItem: openat/unlinkat, never
// following links, one device) against `rm -rf` on the same generated tree (200,000 files in 20,000
// folders), each on a fresh copy with a warm cache, and prints both figures and their ratio.
//
//   RemoveItemBench [folder]   the trees are made in new folders inside folder (default: the
//                              build folder)
#include "BenchTree.h"

#include "Platform/FileOperations.h"
#include "Platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Rounds = 3;

// Makes a fresh tree, warms the cache over it, and answers the milliseconds the removal took, or a
// negative value when the tree could not be made or was not removed.
double timeRemoval(const QByteArray& base, const std::function<bool(const QString&)>& remove)
{
    const QString root = BenchTree::makeWorkFolder(base, "remove-bench");
    if (root.isEmpty())
        return -1;
    if (!BenchTree::create(root, Folders, Files)) {
        BenchTree::remove(root);
        return -1;
    }
    runProcess(QStringLiteral("du"), {QStringLiteral("-sb"), QStringLiteral("--"), root});

    QElapsedTimer timer;
    timer.start();
    const bool removed = remove(root);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!removed || QFileInfo::exists(root)) {
        BenchTree::remove(root);
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray base = BenchTree::baseFolder(argc, argv);
    // The removal walks from "/" without following links, so the folder must be a physical path.
    const QByteArray physical = QFile::encodeName(QFileInfo(QFile::decodeName(base)).canonicalFilePath());

    const auto removeItem = [](const QString& root) { return FileOperations::shared().removeItem(root, nullptr); };
    const auto rmRf = [](const QString& root) {
        const ProcessResult rm = runProcess(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root});
        return rm.started && rm.exitCode == 0;
    };

    std::vector<double> ours;
    std::vector<double> rm;
    for (int round = 0; round < Rounds; ++round) {
        std::printf("round %d of %d: %d files in %d folders\n", round + 1, Rounds, Files, Folders);
        std::fflush(stdout);
        const double a = timeRemoval(physical, removeItem);
        const double b = timeRemoval(physical, rmRf);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a tree could not be made or was not removed\n");
            return 1;
        }
        ours.push_back(a);
        rm.push_back(b);
    }
    const double removeMs = BenchTree::median(ours);
    const double rmMs = BenchTree::median(rm);
    std::printf("removeItem: %.1f ms (median of %d)\n", removeMs, Rounds);
    std::printf("rm -rf:     %.1f ms (median of %d)\n", rmMs, Rounds);
    std::printf("ratio removeItem / rm -rf: %.2f (target: at most 1.20)\n", removeMs / rmMs);
    return 0;
}
