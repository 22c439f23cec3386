// Times CommUti::sizeOfFileRef against `du -sb` on the same generated tree (200,000 files in
// 20,000 folders), with a warm cache, and prints both figures and their ratio.
//
//   SizeOfFileRefBench [folder]   the tree is made in a new folder inside folder (default: the
//                                 build folder) and removed afterwards
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "Public/CommUti.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Rounds = 5;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString root = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "sizeof-bench");
    if (root.isEmpty())
        return 1;

    const std::optional<quint64> expected = BenchTree::createAnnounced(root, Folders, Files, root);
    if (!expected)
        return 1;

    const QStringList duArguments{QStringLiteral("-sb"), QStringLiteral("--"), root};
    // Warm the cache with one pass of each.
    runProcess(QStringLiteral("du"), duArguments);
    quint64 measured = CommUti::sizeOfFileRef(root);

    std::vector<double> walkerMs;
    std::vector<double> duMs;
    bool duFailed = false;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        measured = CommUti::sizeOfFileRef(root);
        walkerMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        duMs.push_back(BenchTree::timeDu(duArguments, &duFailed));
    }
    BenchTree::remove(root);

    const double walker = BenchTree::median(walkerMs);
    const double duTime = BenchTree::median(duMs);
    std::printf("sizeOfFileRef: %.1f ms (median of %d), total %llu bytes (expected %llu)\n", walker, Rounds,
                static_cast<unsigned long long>(measured), static_cast<unsigned long long>(*expected));
    std::printf("du -sb:        %.1f ms (median of %d)%s\n", duTime, Rounds, duFailed ? " (du failed)" : "");
    std::printf("ratio sizeOfFileRef / du -sb: %.2f (target: at most 1.00)\n", walker / duTime);
    return measured == *expected && !duFailed ? 0 : 1;
}
