// Times the junk page's clean as a user waits for it: from the click's collection (the page
// worker's JunkCleaner::runClean, which notes every chosen leaf before it cleans) to the last
// removal, beside `rm -rf` of the same tree run as a whole process. Two trees of 200,000 junk files
// in 20,000 folders, made afresh for every run, warm cache: the crash-report folder of a home folder
// (system junk) and its caches folder (one folder per installed application, each with nested
// caches: application junk). The contenders run in turn, round by round; the medians, their ratios
// with the target, and the CPU time (user + system) of each are printed per tree.
//
// When BleachBit is installed, its cache cleaner empties the same trees in the ".cache" folder of a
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
#include "RightView/CleanJunker/Tool/JunkCategory.h"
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
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DefaultFiles = 200000;
constexpr int FilesPerFolder = 10;
constexpr int Applications = 200;
constexpr int Rounds = 7;
constexpr double CleanTarget = 1.1;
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
    // What the scan found of either tree: the one of the two that is there.
    const qint64 junk = categories.size() > 1 ? categories[0]->nodeSize() + categories[1]->nodeSize() : 0;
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
    std::printf("scan-ms %.3f\nclean-ms %.3f\njunk-bytes %lld\nfreed-bytes %lld\nfailed %lld\n"
                "clean-extra-peak-bytes %lld\npeak-bytes %lld\n",
                scanMs, cleanMs, static_cast<long long>(junk), static_cast<long long>(result.cleanTotalSize),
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

    // Its cache folder, which it empties.
    QString cacheFolder() const { return m_home + QStringLiteral("/.cache"); }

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
                                  QStringLiteral("XDG_CACHE_HOME=") + cacheFolder(),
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

// One of the two trees: where it lies in a home folder, and how it is made there.
struct Tree {
    QString name;
    bool caches = false; // the caches shape, else the crash reports
    int folders = 0;
    int files = 0;

    // The folder the tree fills in a home folder, which rm -rf removes and a clean must leave empty.
    QString root(const QString& home) const { return caches ? BenchTree::cachesFolder(home) : crashReports(home); }
    // The same tree in BleachBit's cache folder.
    QString rootIn(const BleachBit& peer) const
    {
        return caches ? peer.cacheFolder() : peer.cacheFolder() + QStringLiteral("/DiagnosticReports");
    }

    // Makes the tree at root (with the applications' bundles in bundles, for the caches shape, when
    // bundles is not empty); answers its bytes, or nothing after saying why.
    std::optional<quint64> generate(const QString& at, const QString& bundles) const
    {
        if (!QDir().mkpath(at)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(at));
            return std::nullopt;
        }
        const std::optional<quint64> made = caches ? BenchTree::createCaches(at, bundles, Applications, folders, files)
                                                   : BenchTree::create(at, folders, files);
        if (!made)
            std::fprintf(stderr, "cannot generate the tree in %s\n", qPrintable(at));
        return made;
    }
};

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

double median(const std::vector<double>& values) { return values.empty() ? 0 : BenchTree::median(values); }

// What one tree's runs gave, beside the rounds' wall times.
struct Figures {
    // CPU of the clean in this process and of rm -rf, all and user alone; du -s before rm.
    std::vector<double> cleanCpu, cleanUser, cleanSystem, rmCpu, rmUser, rmSystem, duMs;
    std::vector<double> oursPeak, cleanExtraPeak, bleachBitPeak;
};

ProcessRun runCounted(const QString& program, const QStringList& arguments, JunkBenchSupport::CpuTime* cpu)
{
    const JunkBenchSupport::CpuTime before = JunkBenchSupport::cpuTime(RUSAGE_CHILDREN);
    ProcessRun run = BenchRun::runProcess(program, arguments);
    *cpu = JunkBenchSupport::cpuTime(RUSAGE_CHILDREN) - before;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return childMain();

    const QByteArray base = BenchTree::baseFolder(argc, argv);
    const int files = argc > 2 ? std::atoi(argv[2]) : DefaultFiles;
    if (files < FilesPerFolder * Applications) {
        std::fprintf(stderr, "files must be at least %d\n", FilesPerFolder * Applications);
        return 1;
    }
    Tree crash{QStringLiteral("crash reports"), false, files / FilesPerFolder, files};
    Tree caches{QStringLiteral("caches"), true, files / FilesPerFolder, files};
    const Tree* const trees[] = {&caches, &crash};
    const QString home = BenchTree::makeWorkFolder(base, "junkclean-bench");
    if (home.isEmpty())
        return 1;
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
    std::printf("%d files in %d folders per tree, %d rounds in turn; our home %s", files, files / FilesPerFolder,
                Rounds, qPrintable(home));
    if (withBleachBit)
        std::printf(", bleachbit's %s", qPrintable(bleachBitHome));
    std::printf("\nload before: %s", JunkBenchSupport::loadAverage().constData());
    std::fflush(stdout);

    ProgramServices program;
    JunkCleaner cleaner(JunkCleaner::Services::from(program.services()));
    FastCleanScanFile scanner(FastCleanScanFile::Services::from(program.services()));
    FileOperations& fileOperations = *program.services().files;
    std::map<const Tree*, Figures> figures;

    // 1. The clean as the page runs it (the scan before it untimed) beside rm -rf, both trees.
    const auto ourClean = [&](const Tree& tree) -> std::optional<double> {
        const QString root = tree.root(home);
        const std::optional<quint64> bytes = tree.generate(root, BenchTree::applicationsFolder(home));
        if (!bytes)
            return std::nullopt;
        KwTreeNode::NodeList categories = scanner.beginScan().categories;
        const int category = tree.caches ? JunkCategory::ApplicationJunk : JunkCategory::SystemJunk;
        if (categories.size() <= size_t(category) || quint64(categories[size_t(category)]->nodeSize()) != *bytes) {
            std::fprintf(stderr, "the scan found %lld bytes of %s, %llu expected\n",
                         static_cast<long long>(categories.size() > size_t(category) ? categories[size_t(category)]->nodeSize() : 0),
                         qPrintable(tree.name), static_cast<unsigned long long>(*bytes));
            return std::nullopt;
        }
        const JunkBenchSupport::CpuTime cpuBefore = JunkBenchSupport::cpuTime(RUSAGE_SELF);
        QElapsedTimer timer;
        timer.start();
        const JunkCleaner::Result result = cleanAsThePage(cleaner, fileOperations, categories);
        const double ms = elapsedMs(timer);
        const JunkBenchSupport::CpuTime cpu = JunkBenchSupport::cpuTime(RUSAGE_SELF) - cpuBefore;
        figures[&tree].cleanCpu.push_back(cpu.total());
        figures[&tree].cleanUser.push_back(cpu.user);
        figures[&tree].cleanSystem.push_back(cpu.system);
        if (!checkCleaned("the clean", result.cleanTotalSize, result.cleanFailedCount, *bytes, root))
            return std::nullopt;
        BenchTree::remove(root);
        return ms;
    };
    const auto rm = [&](const Tree& tree) -> std::optional<double> {
        const QString root = tree.root(home);
        if (!tree.generate(root, BenchTree::applicationsFolder(home)))
            return std::nullopt;
        // A warm cache, as the scan leaves it for the clean.
        const ProcessRun du = BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), root});
        JunkBenchSupport::CpuTime cpu;
        const ProcessRun run = runCounted(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root}, &cpu);
        if (!run.ok || QFileInfo::exists(root)) {
            std::fprintf(stderr, "rm -rf failed\n");
            return std::nullopt;
        }
        figures[&tree].duMs.push_back(du.ms);
        figures[&tree].rmCpu.push_back(cpu.total());
        figures[&tree].rmUser.push_back(cpu.user);
        figures[&tree].rmSystem.push_back(cpu.system);
        return run.ms;
    };
    const auto ourName = [](const Tree& tree) { return QStringLiteral("collection + clean, ") + tree.name; };
    const auto rmName = [](const Tree& tree) { return QStringLiteral("rm -rf, ") + tree.name; };
    BenchRounds clean;
    for (const Tree* tree : trees) {
        clean.add(ourName(*tree), [&, tree] { return ourClean(*tree); });
        clean.add(rmName(*tree), [&, tree] { return rm(*tree); });
    }
    std::printf("\nthe clean beside rm -rf (the page's runClean, timed in this process; rm -rf as a whole process):\n");
    std::fflush(stdout);
    if (!clean.run(Rounds)) {
        cleanUp();
        return 1;
    }
    clean.print();
    for (const Tree* tree : trees) {
        const Figures& mine = figures[tree];
        const double ratio = clean.median(rmName(*tree)) > 0 ? clean.median(ourName(*tree)) / clean.median(rmName(*tree)) : 0;
        std::printf("%s: collection + clean / rm -rf %.2f (target: at most %.2f); CPU (user + system) of the clean "
                    "%.1f ms, of rm -rf %.1f ms, ratio %.2f; du -s of the tree %.1f ms\n",
                    qPrintable(tree->name), ratio, CleanTarget, median(mine.cleanCpu), median(mine.rmCpu),
                    median(mine.rmCpu) > 0 ? median(mine.cleanCpu) / median(mine.rmCpu) : 0.0, median(mine.duMs));
        std::printf("  user CPU alone (the program's own work): the clean %.1f ms, rm -rf %.1f ms; system: the clean "
                    "%.1f ms, rm -rf %.1f ms\n",
                    median(mine.cleanUser), median(mine.rmUser), median(mine.cleanSystem), median(mine.rmSystem));
    }
    std::printf("load: %s\n", JunkBenchSupport::loadAverage().constData());
    std::fflush(stdout);

    if (!withBleachBit) {
        cleanUp();
        std::printf("bleachbit: not installed, not compared\n");
        return 0;
    }

    // 2. Whole processes: ours scans, collects and cleans; BleachBit cleans its cache folder.
    const BleachBit bleachBit(bleachBitHome);
    const auto ourProcess = [&](const Tree& tree) -> std::optional<double> {
        const QString root = tree.root(home);
        const std::optional<quint64> bytes = tree.generate(root, BenchTree::applicationsFolder(home));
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
        figures[&tree].oursPeak.push_back(*peak); // its own: BenchRun's figure also holds this process's peak
        figures[&tree].cleanExtraPeak.push_back(*extra);
        return run.ms;
    };
    const auto peerProcess = [&](const Tree& tree) -> std::optional<double> {
        const QString root = tree.rootIn(bleachBit);
        if (!tree.generate(root, QString()) || !bleachBit.handOver()) {
            std::fprintf(stderr, "cannot hand bleachbit's home to user %u\n", unsigned(PlainUser));
            return std::nullopt;
        }
        BenchRun::runProcess(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--"), root});
        const ProcessRun run = bleachBit.clean();
        if (!run.ok || !isEmptyOrGone(root)) {
            std::fprintf(stderr, "bleachbit failed or left the tree behind\n");
            return std::nullopt;
        }
        BenchTree::remove(root);
        figures[&tree].bleachBitPeak.push_back(double(run.peakBytes));
        return run.ms;
    };
    const auto processName = [](const Tree& tree) { return QStringLiteral("ours, fresh process: scan + clean, ") + tree.name; };
    const auto peerName = [](const Tree& tree) { return QStringLiteral("bleachbit --clean system.cache, ") + tree.name; };
    BenchRounds processes;
    for (const Tree* tree : trees) {
        processes.add(processName(*tree), [&, tree] { return ourProcess(*tree); });
        processes.add(peerName(*tree), [&, tree] { return peerProcess(*tree); });
    }
    std::printf("whole processes beside bleachbit:\n");
    std::fflush(stdout);
    const bool ran = processes.run(Rounds);
    cleanUp();
    if (!ran)
        return 1;
    processes.print();
    const double mib = 1024.0 * 1024.0;
    for (const Tree* tree : trees) {
        const Figures& mine = figures[tree];
        const double peer = processes.median(peerName(*tree));
        std::printf("%s: ours / bleachbit %.2f (target: at most 0.50)\n", qPrintable(tree->name),
                    peer > 0 ? processes.median(processName(*tree)) / peer : 0.0);
        std::printf("  peak memory, ours (scan + clean): %.1f MiB (%.0f B per file)\n", median(mine.oursPeak) / mib,
                    perFile(median(mine.oursPeak), *tree));
        if (median(mine.bleachBitPeak) <= 0)
            std::printf("  peak memory, bleachbit: not measured (no GNU time)\n");
        else
            std::printf("  peak memory, bleachbit: %.1f MiB (%.0f B per file)\n", median(mine.bleachBitPeak) / mib,
                        perFile(median(mine.bleachBitPeak), *tree));
        std::printf("  memory the collection and the clean add at their peak to the scan's trees: %.1f MiB (%.0f B "
                    "per file)\n",
                    median(mine.cleanExtraPeak) / mib, perFile(median(mine.cleanExtraPeak), *tree));
    }
    std::printf("load after: %s", JunkBenchSupport::loadAverage().constData());
    return 0;
}
