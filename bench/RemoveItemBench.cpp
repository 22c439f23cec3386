// Times the guarded deleter's removals against `rm -rf` (a whole process) on the same generated tree
// (200,000 files in 20,000 folders), each on a fresh copy with a warm cache, in turn round by round,
// and prints the medians and their ratios to rm -rf:
//   - FileOperations::removeItem, the recursive removal of one item (openat/unlinkat, never
//     following links, a bounded number of open folders, one mount);
//   - GetAuthorization::removeListedEntries, a folder at a time as a clean of listed entries does
//     it: each folder judged, checked and opened once, its listed files removed when they are still
//     the ones listed, its emptied folders removed with rmdir, the deepest folders first.
//
//   RemoveItemBench [folder]   the trees are made in new folders inside folder (default: the
//                              build folder)
#include "BenchRun.h"
#include "BenchTree.h"

#include "Platform/EntryRemoval.h"
#include "Platform/FileOperations.h"
#include "Platform/ListedFolder.h"
#include "Program/ProgramServices.h"
#include "Door/GetAuthorization.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int Folders = 20000;
constexpr int Files = 200000;
constexpr int Rounds = 5;

// The listing of a tree as a clean hands it to the deleter: one batch per folder, the deepest first,
// each with its files and the folders below it that the batches before it emptied.
void listTree(FileOperations& files, const QByteArray& folder, std::vector<ListedFolder>& batches)
{
    ListedFolder batch;
    if (!files.listItem(folder, &batch.folder, nullptr))
        return;
    // In the folder's own order, as a scan meets the entries (and as rm does).
    const QDir dir(QFile::decodeName(folder));
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& info : dir.entryInfoList(filters, QDir::Unsorted)) {
        const QByteArray name = QFile::encodeName(info.fileName());
        ListedItem item;
        if (!files.listItem(folder + '/' + name, &item, nullptr))
            continue;
        const bool isFolder = info.isDir() && !info.isSymLink();
        if (isFolder)
            listTree(files, folder + '/' + name, batches);
        batch.entries.push_back(ListedFolder::Entry{name, item.identity, isFolder});
    }
    batches.push_back(std::move(batch));
}

// Makes a fresh tree in home, warms the cache over it, and answers the milliseconds the removal took,
// or a negative value when the tree could not be made or was not removed. prepare runs untimed.
double timeRemoval(const QByteArray& home, const std::function<void(const QString&)>& prepare,
                   const std::function<bool(const QString&)>& remove)
{
    const QString root = BenchTree::makeWorkFolder(home, "remove-bench");
    if (root.isEmpty())
        return -1;
    if (!BenchTree::create(root, Folders, Files)) {
        BenchTree::remove(root);
        return -1;
    }
    if (prepare)
        prepare(root);
    BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-sb"), QStringLiteral("--"), root});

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
    // The trees lie in a home folder of their own, so the deleter's rules let them go without asking.
    const QString homePath = BenchTree::makeWorkFolder(
        QFile::encodeName(QFileInfo(QFile::decodeName(base)).canonicalFilePath()), "remove-bench-home");
    if (homePath.isEmpty())
        return 1;
    const QByteArray home = QFile::encodeName(homePath);
    ::setenv("HOME", home.constData(), 1); // before the deleter is made: its rules take the home in
    ProgramServices program;
    GetAuthorization* deleter = &program.deleter();
    FileOperations& files = *program.services().files;

    double rmMs = 0;
    const auto removeItem = [&](const QString& root) { return EntryRemoval::removeItem(files, root, nullptr); };
    std::vector<ListedFolder> batches;
    const auto listBatches = [&](const QString& root) {
        batches.clear();
        listTree(files, QFile::encodeName(root), batches);
        // The tree's own folder, emptied last, from the folder holding it.
        ListedFolder top;
        files.listItem(home, &top.folder, nullptr);
        top.entries.push_back(ListedFolder::Entry{QFile::encodeName(QFileInfo(root).fileName()),
                                                  batches.back().folder.identity, true});
        batches.push_back(std::move(top));
    };
    const auto removeBatches = [&](const QString&) {
        bool all = true;
        for (const ListedFolder& batch : batches) {
            deleter->removeListedEntries(batch, [&](qsizetype, RemovalOutcome outcome, const Error&) {
                all = all && outcome == RemovalOutcome::Removed;
            });
        }
        return all;
    };
    const auto rmRf = [&](const QString& root) {
        const ProcessRun rm =
            BenchRun::runProcess(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root});
        rmMs = rm.ms;
        return rm.ok;
    };
    const auto contender = [&](std::function<void(const QString&)> prepare, std::function<bool(const QString&)> remove) {
        return [&home, prepare, remove]() -> std::optional<double> {
            const double ms = timeRemoval(home, prepare, remove);
            if (ms < 0)
                return std::nullopt;
            return ms;
        };
    };

    BenchRounds rounds;
    const QString removeItemName = QStringLiteral("removeItem");
    const QString batchName = QStringLiteral("removeListedEntries (a folder at a time)");
    const QString rmName = QStringLiteral("rm -rf (whole process)");
    rounds.add(removeItemName, contender(nullptr, removeItem));
    rounds.add(batchName, contender(listBatches, removeBatches));
    // rm -rf as the process it is: its own start to its end.
    rounds.add(rmName, [&]() -> std::optional<double> {
        if (timeRemoval(home, nullptr, rmRf) < 0)
            return std::nullopt;
        return rmMs;
    });
    std::printf("%d files in %d folders, %d rounds in turn\n", Files, Folders, Rounds);
    std::fflush(stdout);
    const bool ran = rounds.run(Rounds);
    BenchTree::remove(homePath);
    if (!ran) {
        std::fprintf(stderr, "a tree could not be made or was not removed\n");
        return 1;
    }
    const double rm = rounds.median(rmName);
    for (const QString& name : {removeItemName, batchName, rmName})
        std::printf("%-42s %9.1f ms (median of %d, in turn)\n", qPrintable(name), rounds.median(name), Rounds);
    for (const QString& name : {removeItemName, batchName})
        std::printf("ratio %s / rm -rf: %.2f (target: at most 1.20)\n", qPrintable(name), rounds.median(name) / rm);
    return 0;
}
