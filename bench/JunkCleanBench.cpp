// Times the junk page's clean (JunkCleaner::clean) of a scan's whole selection against `rm -rf` of
// the same files: 200,000 junk files in 20,000 folders under a home folder's crash-report folder, warm cache.
// Prints both figures and their ratio.
//
//   JunkCleanBench [folder [files]]   the home folder is made in a new folder inside folder (default:
//                                     the build folder) and removed afterwards; files (default
//                                     200,000) sets a smaller tree for a quick check, one folder
//                                     per ten files
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkCleaner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int DefaultFiles = 200000;
constexpr int FilesPerFolder = 10;
constexpr int Rounds = 3;

struct Clean {
    JunkCleaner::Result result;
    double ms = 0;
};

// The page's own clean of the whole selection.
Clean cleanSelection(KwTreeNode::NodeList& categories)
{
    std::vector<KwTreeNode*> roots;
    for (auto& category : categories)
        roots.push_back(category.get());
    Clean clean;
    QElapsedTimer timer;
    timer.start();
    clean.result = JunkCleaner::shareInstall()->clean(roots);
    clean.ms = double(timer.nsecsElapsed()) / 1e6;
    return clean;
}

bool generate(const QString& root, int folders, int files, quint64* bytes)
{
    if (!QDir().mkpath(root))
        return false;
    const std::optional<quint64> made = BenchTree::create(root, folders, files);
    if (made)
        *bytes = *made;
    return made.has_value();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray base = BenchTree::baseFolder(argc, argv);
    const int files = argc > 2 ? std::atoi(argv[2]) : DefaultFiles;
    if (files < FilesPerFolder) {
        std::fprintf(stderr, "files must be at least %d\n", FilesPerFolder);
        return 1;
    }
    const int folders = files / FilesPerFolder;
    const QString home = BenchTree::makeWorkFolder(base, "junkclean-bench");
    if (home.isEmpty())
        return 1;
    const QString root = home + QStringLiteral("/Library/Logs/DiagnosticReports");
    // Before the deleter is first made: its rules take the home folder in when they are built.
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);

    FastCleanScanFile scanner(FastCleanScanFile::Services::sharedServices());
    std::vector<double> cleanMs;
    std::vector<double> rmMs;
    bool failed = false;
    for (int round = 0; round < Rounds && !failed; ++round) {
        quint64 bytes = 0;
        std::printf("round %d: generating %d files in %d folders in %s\n", round + 1, files, folders, qPrintable(root));
        std::fflush(stdout);
        if (!generate(root, folders, files, &bytes)) {
            std::fprintf(stderr, "cannot generate the tree\n");
            failed = true;
            break;
        }
        KwTreeNode::NodeList categories = scanner.beginScan().categories;
        if (quint64(categories[0]->nodeSize()) != bytes) {
            std::fprintf(stderr, "the scan found %lld bytes of system junk, %llu expected\n",
                         static_cast<long long>(categories[0]->nodeSize()), static_cast<unsigned long long>(bytes));
            failed = true;
            break;
        }
        const Clean clean = cleanSelection(categories);
        cleanMs.push_back(clean.ms);
        const bool gone = !QFileInfo::exists(root) || QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (quint64(clean.result.cleanTotalSize) != bytes || clean.result.cleanFailedCount != 0 || !gone) {
            std::fprintf(stderr, "the clean freed %lld bytes, failed on %lld, left files behind: %s\n",
                         static_cast<long long>(clean.result.cleanTotalSize),
                         static_cast<long long>(clean.result.cleanFailedCount), gone ? "no" : "yes");
            failed = true;
            break;
        }
        BenchTree::remove(root);

        if (!generate(root, folders, files, &bytes)) {
            std::fprintf(stderr, "cannot generate the tree\n");
            failed = true;
            break;
        }
        // Warm the cache as the scan did for the clean.
        runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), root});
        QElapsedTimer timer;
        timer.start();
        const ProcessResult rm = runProcess(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root});
        rmMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!rm.started || rm.exitCode != 0 || QFileInfo::exists(root)) {
            std::fprintf(stderr, "rm -rf failed\n");
            failed = true;
        }
    }
    BenchTree::remove(home);
    if (failed)
        return 1;

    const double cleanTime = BenchTree::median(cleanMs);
    const double rmTime = BenchTree::median(rmMs);
    std::printf("clean (JunkCleaner::clean of the whole selection): %.1f ms (median of %d)\n", cleanTime, Rounds);
    std::printf("rm -rf:  %.1f ms (median of %d)\n", rmTime, Rounds);
    std::printf("ratio clean / rm -rf: %.2f (target: at most 1.20)\n", cleanTime / rmTime);
    return 0;
}
