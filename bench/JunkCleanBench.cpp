// Times the junk page's clean as a user waits for it: from the click's collection (the page
// worker's JunkCleaner::runClean, which notes every chosen leaf before it cleans) to the last
// removal, beside `rm -rf` of the same tree run as a whole process. 200,000 junk files in 20,000
// folders under a home folder's crash-report folder, warm cache; the two run in turn, round by
// round, and the medians and their ratio are printed with the target.
//
// When BleachBit is installed, its cache cleaner empties the same tree in the ".cache" folder of a
// home folder of its own, run as a plain user (nobody, when the benchmark runs as root), as a whole
// process; beside it this benchmark runs itself as a fresh process that scans, collects and cleans,
// as a user meets the page right after launch. Both processes' peak memory is printed too
// (BleachBit's through the benchmark support, ours by the process itself), and what the collection and the
// clean add at their peak to the scan's trees.
//
//   JunkCleanBench [folder [files]]   the home folder is made in a new folder inside folder (default:
//                                     the build folder) and removed afterwards; files (default
//                                     200,000) sets a smaller tree for a quick check, one folder
//                                     per ten files. BleachBit's home is made where its user can
//                                     reach it: in folder when every folder on the way lets it
//                                     pass, else in a folder of its own under /dev/shm, /tmp or
//                                     /var/tmp (one of the same kind of file system first).
//   JunkCleanBench --child            the fresh process: scans the home folder HOME names, cleans
//                                     the whole selection and prints what it took
#include "BenchRun.h"
#include "BenchTree.h"
#include "JunkBenchSupport.h"

#include "Platform/FileOperations.h"
#include "Program/ProgramServices.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkCleaner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DefaultFiles = 200000;
constexpr int FilesPerFolder = 10;
constexpr int Rounds = 5;
// The user BleachBit runs as when the benchmark runs as root.
constexpr uid_t PlainUser = 65534;

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

QString crashReports(const QString& home) { return home + QStringLiteral("/Library/Logs/DiagnosticReports"); }

bool isEmptyOrGone(const QString& root)
{
    return !QFileInfo::exists(root)
           || QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The page's own step: the categories a scan gave, cleaned as the page's worker cleans them.
JunkCleaner::Result cleanAsThePage(JunkCleaner& cleaner, FileOperations& files, KwTreeNode::NodeList& categories)
{
    std::vector<KwTreeNode*> roots;
    for (auto& category : categories)
        roots.push_back(category.get());
    return cleaner.runClean(roots, files);
}

// Starts the process's peak resident memory afresh from what it holds now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The fresh process: scan, then the page's collection and clean, each timed; and how much the
// collection and the clean added at their peak to what the scan's trees hold.
int childMain()
{
    ProgramServices program;
    JunkCleaner cleaner(JunkCleaner::Services::from(program.services()));
    FastCleanScanFile scanner(FastCleanScanFile::Services::from(program.services()));
    QElapsedTimer timer;
    timer.start();
    KwTreeNode::NodeList categories = scanner.beginScan().categories;
    const double scanMs = elapsedMs(timer);
    const qint64 systemJunk = categories.empty() ? 0 : categories[0]->nodeSize();
    const qint64 held = JunkBenchSupport::processMemory("VmRSS");
    const qint64 scanPeak = JunkBenchSupport::processMemory("VmHWM");
    resetPeakMemory();
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    timer.restart();
    const JunkCleaner::Result result = cleanAsThePage(cleaner, *program.services().files, categories);
    const double cleanMs = elapsedMs(timer);
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    std::printf("clean-user-ms %.1f\nclean-system-ms %.1f\n", ms(after.ru_utime) - ms(before.ru_utime),
                ms(after.ru_stime) - ms(before.ru_stime));
    const qint64 peak = JunkBenchSupport::processMemory("VmHWM");
    std::printf("scan-ms %.3f\nclean-ms %.3f\nsystem-junk-bytes %lld\nfreed-bytes %lld\nfailed %lld\n"
                "clean-extra-peak-bytes %lld\npeak-bytes %lld\n",
                scanMs, cleanMs, static_cast<long long>(systemJunk), static_cast<long long>(result.cleanTotalSize),
                static_cast<long long>(result.cleanFailedCount), static_cast<long long>(std::max<qint64>(0, peak - held)),
                static_cast<long long>(std::max(scanPeak, peak)));
    return 0;
}

// Whether every folder on the way to folder, and folder itself, lets any user pass.
bool reachableByAnyone(const QString& folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        return false;
    while (true) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (path == QLatin1String("/"))
            return true;
        path = QFileInfo(path).path();
    }
}

long fileSystemKind(const QString& folder)
{
    struct statfs fs {};
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 ? long(fs.f_type) : -1;
}

// Where BleachBit's home is made: base when its user can reach it there, else the first reachable
// shared temporary folder on the same kind of file system as base, else the first reachable one.
QString peerBase(const QString& base)
{
    if (::geteuid() != 0 || reachableByAnyone(base))
        return base;
    const QStringList shared{QStringLiteral("/dev/shm"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    QString fallback;
    for (const QString& candidate : shared) {
        if (!reachableByAnyone(candidate))
            continue;
        if (fileSystemKind(candidate) == fileSystemKind(base))
            return candidate;
        if (fallback.isEmpty())
            fallback = candidate;
    }
    return fallback;
}

// A peer's whole process timed, with its own peak resident memory. quiet: the process's standard
// error is shown only when it fails.
ProcessRun runMeasured(const QString& program, const QStringList& arguments, bool quiet)
{
    QTemporaryFile errors;
    int savedError = -1;
    if (quiet && errors.open()) {
        std::fflush(stderr);
        savedError = ::dup(STDERR_FILENO);
        ::dup2(errors.handle(), STDERR_FILENO);
    }
    const ProcessRun run = BenchRun::runProcess(program, arguments);
    if (savedError >= 0) {
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);
        if (!run.ok) {
            errors.seek(0);
            std::fprintf(stderr, "%s", errors.readAll().constData());
        }
    }
    return run;
}

// A file system made afresh (tmpfs) numbers its first files from 1, and the guarded deleter keeps
// the file numbers below 100 (the file system's own items): the tree must not get one. Makes and
// removes throwaway files in folder until the file system hands out ordinary numbers.
bool passLowFileNumbers(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/.low-file-number"));
    for (int i = 0; i < 200; ++i) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        struct stat st {};
        const bool read = ::fstat(fd, &st) == 0;
        ::close(fd);
        ::unlink(name.constData());
        if (!read)
            return false;
        if (st.st_ino >= 100)
            return true;
    }
    return false;
}

// BleachBit's cache cleaner over a home folder of its own, as a plain user.
class BleachBit
{
public:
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
        return BenchRun::runProcess(QStringLiteral("chown"), {QStringLiteral("-R"), owner, QStringLiteral("--"), m_home})
            .ok;
    }

    // Runs the cleaner of ~/.cache as a whole process; what it says on its standard error (it
    // misses a display) is shown only when it fails.
    ProcessRun clean() const
    {
        const QStringList cleaner{QStringLiteral("env"), QStringLiteral("HOME=") + m_home,
                                  QStringLiteral("XDG_CACHE_HOME=") + m_home + QStringLiteral("/.cache"),
                                  QStringLiteral("XDG_CONFIG_HOME=") + m_home + QStringLiteral("/.config"),
                                  program(), QStringLiteral("--clean"), QStringLiteral("system.cache")};
        if (::geteuid() != 0)
            return runMeasured(QStringLiteral("/usr/bin/env"), cleaner.mid(1), true);
        const QString id = QString::number(PlainUser);
        return runMeasured(QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                           QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                       QStringLiteral("--clear-groups")}
                               + cleaner,
                           true);
    }

private:
    QString m_home;
};

struct Tree {
    int folders = 0;
    int files = 0;
};

// Makes the tree at root (its folders first); answers its bytes, or nothing after saying why.
std::optional<quint64> generate(const QString& root, const Tree& tree)
{
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(root));
        return std::nullopt;
    }
    const std::optional<quint64> made = BenchTree::create(root, tree.folders, tree.files);
    if (!made)
        std::fprintf(stderr, "cannot generate the tree in %s\n", qPrintable(root));
    return made;
}

bool checkCleaned(const char* who, qint64 freed, qint64 failed, quint64 bytes, const QString& root)
{
    const bool gone = isEmptyOrGone(root);
    if (quint64(freed) == bytes && failed == 0 && gone)
        return true;
    std::fprintf(stderr, "%s freed %lld of %llu bytes, failed on %lld, left files behind: %s\n", who,
                 static_cast<long long>(freed), static_cast<unsigned long long>(bytes), static_cast<long long>(failed),
                 gone ? "no" : "yes");
    return false;
}

double perFile(double bytes, const Tree& tree) { return bytes / double(tree.files); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return childMain();

    const QByteArray base = BenchTree::baseFolder(argc, argv);
    Tree tree;
    tree.files = argc > 2 ? std::atoi(argv[2]) : DefaultFiles;
    if (tree.files < FilesPerFolder) {
        std::fprintf(stderr, "files must be at least %d\n", FilesPerFolder);
        return 1;
    }
    tree.folders = tree.files / FilesPerFolder;
    const QString home = BenchTree::makeWorkFolder(base, "junkclean-bench");
    if (home.isEmpty())
        return 1;
    const QString root = crashReports(home);
    // Before the deleter is first made: its rules take the home folder in when they are built. The
    // fresh processes inherit it.
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);

    const bool withBleachBit = !BleachBit::program().isEmpty();
    QString bleachBitHome;
    if (withBleachBit) {
        const QString where = peerBase(QFile::decodeName(base));
        bleachBitHome = where.isEmpty() ? QString() : BenchTree::makeWorkFolder(QFile::encodeName(where), "bleachbit-home");
        if (bleachBitHome.isEmpty()) {
            std::fprintf(stderr, "no folder that user %u can reach for bleachbit's home\n", unsigned(PlainUser));
            BenchTree::remove(home);
            return 1;
        }
    }
    const auto cleanUp = [&] {
        BenchTree::remove(home);
        if (!bleachBitHome.isEmpty())
            BenchTree::remove(bleachBitHome);
    };
    if (!passLowFileNumbers(home) || (withBleachBit && !passLowFileNumbers(bleachBitHome))) {
        std::fprintf(stderr, "cannot make a file in the work folders\n");
        cleanUp();
        return 1;
    }
    std::printf("%d files in %d folders, %d rounds in turn; our home %s", tree.files, tree.folders, Rounds,
                qPrintable(home));
    if (withBleachBit)
        std::printf(", bleachbit's %s", qPrintable(bleachBitHome));
    std::printf("\n");
    std::fflush(stdout);

    ProgramServices program;
    JunkCleaner cleaner(JunkCleaner::Services::from(program.services()));
    FastCleanScanFile scanner(FastCleanScanFile::Services::from(program.services()));
    FileOperations& files = *program.services().files;

    // 1. The clean as the page runs it (the scan before it untimed) beside rm -rf.
    BenchRounds clean;
    clean.add(QStringLiteral("collection + clean (the page's runClean)"), [&]() -> std::optional<double> {
        const std::optional<quint64> bytes = generate(root, tree);
        if (!bytes)
            return std::nullopt;
        KwTreeNode::NodeList categories = scanner.beginScan().categories;
        if (categories.empty() || quint64(categories[0]->nodeSize()) != *bytes) {
            std::fprintf(stderr, "the scan found %lld bytes of system junk, %llu expected\n",
                         static_cast<long long>(categories.empty() ? 0 : categories[0]->nodeSize()),
                         static_cast<unsigned long long>(*bytes));
            return std::nullopt;
        }
        QElapsedTimer timer;
        timer.start();
        const JunkCleaner::Result result = cleanAsThePage(cleaner, files, categories);
        const double ms = elapsedMs(timer);
        if (!checkCleaned("the clean", result.cleanTotalSize, result.cleanFailedCount, *bytes, root))
            return std::nullopt;
        BenchTree::remove(root);
        return ms;
    });
    clean.add(QStringLiteral("rm -rf (whole process)"), [&]() -> std::optional<double> {
        if (!generate(root, tree))
            return std::nullopt;
        // A warm cache, as the scan leaves it for the clean.
        BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), root});
        const ProcessRun rm =
            BenchRun::runProcess(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root});
        if (!rm.ok || QFileInfo::exists(root)) {
            std::fprintf(stderr, "rm -rf failed\n");
            return std::nullopt;
        }
        return rm.ms;
    });
    std::printf("the clean beside rm -rf:\n");
    std::fflush(stdout);
    if (!clean.run(Rounds)) {
        cleanUp();
        return 1;
    }
    clean.print();
    std::printf("target: collection + clean / rm -rf at most 1.20\n\n");
    std::fflush(stdout);

    if (!withBleachBit) {
        cleanUp();
        std::printf("bleachbit: not installed, not compared\n");
        return 0;
    }

    // 2. Whole processes: ours scans, collects and cleans; BleachBit cleans its cache folder.
    const BleachBit bleachBit(bleachBitHome);
    std::vector<double> oursPeak;
    std::vector<double> cleanExtraPeak;
    std::vector<double> bleachBitPeak;
    BenchRounds processes;
    processes.add(QStringLiteral("ours, fresh process: scan + clean"), [&]() -> std::optional<double> {
        const std::optional<quint64> bytes = generate(root, tree);
        if (!bytes)
            return std::nullopt;
        BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), root});
        const ProcessRun run = BenchRun::runSelf({QStringLiteral("--child")});
        const auto freed = BenchRun::field(run.output, "freed-bytes");
        const auto failed = BenchRun::field(run.output, "failed");
        const auto extra = BenchRun::field(run.output, "clean-extra-peak-bytes");
        const auto peak = BenchRun::field(run.output, "peak-bytes");
        if (!run.ok || !freed || !failed || !extra || !peak) {
            std::fprintf(stderr, "the fresh process failed:\n%s\n", run.output.constData());
            return std::nullopt;
        }
        if (!checkCleaned("the fresh process", qint64(*freed), qint64(*failed), *bytes, root))
            return std::nullopt;
        BenchTree::remove(root);
        oursPeak.push_back(*peak); // its own: BenchRun's figure also holds this process's peak
        cleanExtraPeak.push_back(*extra);
        return run.ms;
    });
    processes.add(QStringLiteral("bleachbit --clean system.cache"), [&]() -> std::optional<double> {
        if (!generate(bleachBit.root(), tree) || !bleachBit.handOver()) {
            std::fprintf(stderr, "cannot hand bleachbit's home to user %u\n", unsigned(PlainUser));
            return std::nullopt;
        }
        BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), bleachBit.root()});
        const ProcessRun run = bleachBit.clean();
        if (!run.ok || QFileInfo::exists(bleachBit.root())) {
            std::fprintf(stderr, "bleachbit failed or left the tree behind\n");
            return std::nullopt;
        }
        bleachBitPeak.push_back(double(run.peakBytes));
        return run.ms;
    });
    std::printf("whole processes beside bleachbit:\n");
    std::fflush(stdout);
    const bool ran = processes.run(Rounds);
    cleanUp();
    if (!ran)
        return 1;
    processes.print();
    std::printf("target: ours / bleachbit at most 0.50\n");
    const double mib = 1024.0 * 1024.0;
    std::printf("peak memory, ours (scan + clean): %.1f MiB (%.0f B per file)\n", BenchTree::median(oursPeak) / mib,
                perFile(BenchTree::median(oursPeak), tree));
    if (BenchTree::median(bleachBitPeak) <= 0)
        std::printf("peak memory, bleachbit: not measured (no GNU time)\n");
    else
        std::printf("peak memory, bleachbit: %.1f MiB (%.0f B per file)\n", BenchTree::median(bleachBitPeak) / mib,
                    perFile(BenchTree::median(bleachBitPeak), tree));
    std::printf("memory the collection and the clean add at their peak to the scan's trees: %.1f MiB (%.0f B per file)\n",
                BenchTree::median(cleanExtraPeak) / mib, perFile(BenchTree::median(cleanExtraPeak), tree));
    return 0;
}
