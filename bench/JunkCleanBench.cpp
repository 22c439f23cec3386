// Times the junk page's clean (JunkCleaner::clean) of a scan's whole selection against `rm -rf` of
// the same files: 200,000 junk files in 20,000 folders under a home folder's crash-report folder, warm cache.
// Prints both figures and their ratio. When BleachBit is installed, its cache cleaner empties the
// same tree in the ".cache" folder of a private home folder, run as a plain user (nobody, when the
// benchmark runs as root), and the page's scan plus clean is set beside it.
//
//   JunkCleanBench [folder [files]]   the home folder is made in a new folder inside folder (default:
//                                     the build folder) and removed afterwards; files (default
//                                     200,000) sets a smaller tree for a quick check, one folder
//                                     per ten files
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "Public/ProgramServices.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkCleaner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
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
Clean cleanSelection(JunkCleaner& cleaner, KwTreeNode::NodeList& categories)
{
    std::vector<KwTreeNode*> roots;
    for (auto& category : categories)
        roots.push_back(category.get());
    Clean clean;
    QElapsedTimer timer;
    timer.start();
    clean.result = cleaner.clean(roots);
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

// BleachBit's cache cleaner over a private home folder, as a plain user.
class BleachBit
{
public:
    // The user it runs as when the benchmark runs as root.
    static constexpr uid_t PlainUser = 65534;

    explicit BleachBit(const QString& home) : m_home(home) {}

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("bleachbit")); }

    // The tree it cleans.
    QString root() const { return m_home + QStringLiteral("/.cache/DiagnosticReports"); }

    // Hands the home folder to the plain user.
    bool handOver() const
    {
        if (::geteuid() != 0)
            return true;
        const QString owner = QString::number(PlainUser) + QLatin1Char(':') + QString::number(PlainUser);
        const ProcessResult chown =
            runProcess(QStringLiteral("chown"), {QStringLiteral("-R"), owner, QStringLiteral("--"), m_home});
        return chown.started && chown.exitCode == 0;
    }

    // Runs the cleaner of ~/.cache; answers the milliseconds it took, or -1 when it failed.
    double clean() const
    {
        const QStringList cleaner{QStringLiteral("env"), QStringLiteral("HOME=") + m_home,
                                  QStringLiteral("XDG_CACHE_HOME=") + m_home + QStringLiteral("/.cache"),
                                  QStringLiteral("XDG_CONFIG_HOME=") + m_home + QStringLiteral("/.config"),
                                  program(), QStringLiteral("--clean"), QStringLiteral("system.cache")};
        QStringList arguments;
        QString launcher = cleaner.first();
        if (::geteuid() == 0) {
            launcher = QStringLiteral("setpriv");
            const QString id = QString::number(PlainUser);
            arguments = QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                    QStringLiteral("--clear-groups")}
                        + cleaner;
        } else {
            arguments = cleaner.mid(1);
        }
        QElapsedTimer timer;
        timer.start();
        const ProcessResult run = runProcess(launcher, arguments);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!run.started || run.exitCode != 0) {
            std::fprintf(stderr, "bleachbit failed: %s\n", run.errorOutput.constData());
            return -1;
        }
        return ms;
    }

private:
    QString m_home;
};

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

    ProgramServices program;
    JunkCleaner cleaner(JunkCleaner::Services::from(program.services()));
    FastCleanScanFile scanner(FastCleanScanFile::Services::from(program.services()));
    const bool withBleachBit = !BleachBit::program().isEmpty();
    const QString bleachBitHome = withBleachBit ? BenchTree::makeWorkFolder(base, "bleachbit-home") : QString();
    const BleachBit bleachBit(bleachBitHome);
    std::vector<double> cleanMs;
    std::vector<double> scanAndCleanMs;
    std::vector<double> rmMs;
    std::vector<double> bleachBitMs;
    bool failed = withBleachBit && bleachBitHome.isEmpty();
    for (int round = 0; round < Rounds && !failed; ++round) {
        quint64 bytes = 0;
        std::printf("round %d: generating %d files in %d folders in %s\n", round + 1, files, folders, qPrintable(root));
        std::fflush(stdout);
        if (!generate(root, folders, files, &bytes)) {
            std::fprintf(stderr, "cannot generate the tree\n");
            failed = true;
            break;
        }
        QElapsedTimer scanTimer;
        scanTimer.start();
        KwTreeNode::NodeList categories = scanner.beginScan().categories;
        const double scanMs = double(scanTimer.nsecsElapsed()) / 1e6;
        if (quint64(categories[0]->nodeSize()) != bytes) {
            std::fprintf(stderr, "the scan found %lld bytes of system junk, %llu expected\n",
                         static_cast<long long>(categories[0]->nodeSize()), static_cast<unsigned long long>(bytes));
            failed = true;
            break;
        }
        const Clean clean = cleanSelection(cleaner, categories);
        cleanMs.push_back(clean.ms);
        scanAndCleanMs.push_back(scanMs + clean.ms);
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
        if (!withBleachBit || failed)
            continue;

        if (!generate(bleachBit.root(), folders, files, &bytes) || !bleachBit.handOver()) {
            std::fprintf(stderr, "cannot generate the tree for bleachbit\n");
            failed = true;
            break;
        }
        runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), bleachBit.root()});
        const double ms = bleachBit.clean();
        bleachBitMs.push_back(ms);
        if (ms < 0 || QFileInfo::exists(bleachBit.root())) {
            std::fprintf(stderr, "bleachbit left the tree behind\n");
            failed = true;
        }
    }
    BenchTree::remove(home);
    if (withBleachBit)
        BenchTree::remove(bleachBitHome);
    if (failed)
        return 1;

    const double cleanTime = BenchTree::median(cleanMs);
    const double rmTime = BenchTree::median(rmMs);
    std::printf("clean (JunkCleaner::clean of the whole selection): %.1f ms (median of %d)\n", cleanTime, Rounds);
    std::printf("rm -rf:  %.1f ms (median of %d)\n", rmTime, Rounds);
    std::printf("ratio clean / rm -rf: %.2f (target: at most 1.20)\n", cleanTime / rmTime);
    if (!withBleachBit) {
        std::printf("bleachbit: not installed, not compared\n");
        return 0;
    }
    const double oursTime = BenchTree::median(scanAndCleanMs);
    const double bleachBitTime = BenchTree::median(bleachBitMs);
    std::printf("scan + clean (FastCleanScanFile::beginScan, then the clean): %.1f ms (median of %d)\n", oursTime, Rounds);
    std::printf("bleachbit --clean system.cache:  %.1f ms (median of %d)\n", bleachBitTime, Rounds);
    std::printf("ratio scan + clean / bleachbit: %.2f (target: at most 0.50)\n", oursTime / bleachBitTime);
    return 0;
}
