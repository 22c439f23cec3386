/*
 * Builds folder trees of sparse files for benchmarks to scan, either plain or shaped like a caches
 * folder, and holds the helpers around them: work folders, removal, the median and timing du. Both
 * builders work through directory descriptors and number the folders as they make them; that
 * number decides which files a folder gets. The numbers must run through every value below the
 * requested folder count, or some files would be missing, so the shares handed out at each level
 * add up exactly. The byte total grows along the way and is answered only when every step
 * succeeded.
 */
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so a root
// given as a link is refused.
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Makes the files of folder number `folder` (of `count`) in dirFd: file i belongs to folder
// i % count. Adds their sizes to total; answers false when one cannot be made.
bool makeFiles(int dirFd, int folder, int count, int files, quint64& total)
{
    char name[32];
    // With 3 folders and 8 files, folder 1 gets files 1, 4 and 7. A folder whose number is not
    // below files stays empty, which counts as success.
    for (int i = folder; i < files; i += count) {
        std::snprintf(name, sizeof name, "f%06d.dat", i);
        // O_EXCL turns a name that already exists into a failure, so no old file is reused with
        // its old content.
        const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        // The size depends on the file number alone, so both tree shapes get equal totals for
        // equal file counts. File 1 has 7919 bytes and file 2 has 15838 % 8192 = 7646.
        const off_t size = off_t((quint64(i) * 7919u) % 8192u);
        const bool sized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!sized)
            return false;
        total += quint64(size);
    }
    return true;
}

// Makes the folder name in parentFd and opens it; -1 when it cannot.
int makeFolder(int parentFd, const char* name)
{
    return ::mkdirat(parentFd, name, 0755) == 0 ? ::openat(parentFd, name, DirectoryFlags) : -1;
}

// The nested folders of a cache: up to three of the first level, the rest spread over them as
// two-hex-digit folders (up to 256 each), then as "x<n>" folders inside those. Each folder made
// gets its share of the files; answers false when one cannot be made.
bool makeNestedCaches(int appFd, int share, int& folderNumber, int count, int files, quint64& total)
{
    static const char* const firstLevel[] = {"Cache", "fsCachedData", "GPUCache"};
    // A share of 10 makes 3 first-level folders and leaves 7 below them, split 3, 2 and 2. With a
    // share of 0 the loop does not run, so nothing is divided by first.
    const int first = std::min(share, 3);
    const int below = share - first;
    for (int k = 0; k < first; ++k) {
        const int fd = makeFolder(appFd, firstLevel[k]);
        // folderNumber is the caller's counter, passed by reference, so the numbering carries on
        // across applications.
        if (fd < 0 || !makeFiles(fd, folderNumber++, count, files, total)) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        // This first-level folder's share of the folders below.
        const int mine = below / first + (k < below % first ? 1 : 0);
        const int hexFolders = std::min(mine, 256);
        // A share of 600 gives 256 two-hex-digit folders and 344 deeper ones: 344 % 256 = 88, so
        // the first 88 hold two and the other 168 hold one. When hexFolders is 0, deeper is 0 too
        // and the loop that divides by it is skipped.
        const int deeper = mine - hexFolders;
        char name[32];
        bool ok = true;
        for (int h = 0; h < hexFolders && ok; ++h) {
            std::snprintf(name, sizeof name, "%02x", h);
            const int hexFd = makeFolder(fd, name);
            // Failures inside these loops only clear ok, so the descriptors opened so far are
            // still closed before the function answers.
            ok = hexFd >= 0 && makeFiles(hexFd, folderNumber++, count, files, total);
            // Folders beyond 256 go one level further down, spread over the two-hex-digit ones.
            const int inner = deeper / hexFolders + (h < deeper % hexFolders ? 1 : 0);
            for (int d = 0; d < inner && ok; ++d) {
                // The buffer can be reused because the parent is reached through hexFd from here
                // on, not by its name.
                std::snprintf(name, sizeof name, "x%d", d);
                const int innerFd = makeFolder(hexFd, name);
                ok = innerFd >= 0 && makeFiles(innerFd, folderNumber++, count, files, total);
                if (innerFd >= 0)
                    ::close(innerFd);
            }
            if (hexFd >= 0)
                ::close(hexFd);
        }
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::optional<quint64> BenchTree::create(const QString& root, int folders, int files)
{
    // At least one folder is needed: the shares below are divided by topLevel.
    if (folders < 1)
        return std::nullopt;
    const int rootFd = ::open(QFile::encodeName(root).constData(), DirectoryFlags);
    if (rootFd < 0)
        return std::nullopt;

    // For 250 folders, 100 are top-level and 150 nested: the first 50 top-level folders get two
    // each and the other 50 get one.
    const int topLevel = std::min(folders, 100);
    const int nested = folders - topLevel;
    quint64 total = 0;
    int folderNumber = 0; // files go round-robin over every generated folder
    char name[32];
    bool ok = true;
    for (int t = 0; t < topLevel && ok; ++t) {
        std::snprintf(name, sizeof name, "g%03d", t);
        const int topFd = makeFolder(rootFd, name);
        if (topFd < 0) {
            ok = false;
            break;
        }
        ok = makeFiles(topFd, folderNumber++, folders, files, total);
        // This top-level folder's share of the nested folders.
        const int share = nested / topLevel + (t < nested % topLevel ? 1 : 0);
        for (int d = 0; d < share && ok; ++d) {
            std::snprintf(name, sizeof name, "d%04d", d);
            const int fd = makeFolder(topFd, name);
            ok = fd >= 0 && makeFiles(fd, folderNumber++, folders, files, total);
            if (fd >= 0)
                ::close(fd);
        }
        ::close(topFd);
    }
    ::close(rootFd);
    // What was made before a failure stays on disk; removing it is up to the caller, as
    // createAnnounced does.
    if (!ok)
        return std::nullopt;
    return total;
}

QString BenchTree::cachesFolder(const QString& home) { return home + QStringLiteral("/Library/Caches"); }

QString BenchTree::applicationsFolder(const QString& home) { return home + QStringLiteral("/Applications"); }

std::optional<quint64> BenchTree::createCaches(const QString& caches, const QString& bundles, int applications,
                                               int folders, int files)
{
    // Each application takes one folder of its own out of the total, so fewer folders than
    // applications cannot be laid out.
    if (applications < 1 || folders < applications)
        return std::nullopt;
    if (!QDir().mkpath(caches))
        return std::nullopt;
    for (int a = 0; !bundles.isEmpty() && a < applications; ++a) {
        const QString bundle = bundles + QString::asprintf("/App%03d.app", a);
        // This identifier must match the name given to the application's caches folder further
        // down, as it is what ties the bundle to it.
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QString::asprintf("com.example.app%03d", a)},
                               {QStringLiteral("CFBundleName"), QString::asprintf("App%03d", a)}};
        if (!QDir().mkpath(bundle + QStringLiteral("/Contents"))
            || !PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info))
            return std::nullopt;
    }
    const int rootFd = ::open(QFile::encodeName(caches).constData(), DirectoryFlags);
    if (rootFd < 0)
        return std::nullopt;
    const int nested = folders - applications;
    quint64 total = 0;
    int folderNumber = 0;
    char name[48];
    bool ok = true;
    for (int a = 0; a < applications && ok; ++a) {
        std::snprintf(name, sizeof name, "com.example.app%03d", a);
        const int appFd = makeFolder(rootFd, name);
        if (appFd < 0) {
            ok = false;
            break;
        }
        const int share = nested / applications + (a < nested % applications ? 1 : 0);
        // The application's own folder takes its number first and the nested ones follow; after a
        // failure the nested part is skipped.
        ok = makeFiles(appFd, folderNumber++, folders, files, total)
             && makeNestedCaches(appFd, share, folderNumber, folders, files, total);
        ::close(appFd);
    }
    ::close(rootFd);
    if (!ok)
        return std::nullopt;
    return total;
}

bool BenchTree::remove(const QString& root)
{
    // The "--" keeps a root that begins with a dash from being read as an option. The exit status
    // is not used: the answer comes from looking for root afterwards, and lstat also sees a
    // dangling link.
    runProcess(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root});
    struct stat st {};
    return ::lstat(QFile::encodeName(root).constData(), &st) != 0;
}

double BenchTree::median(std::vector<double> values)
{
    // values is a copy, so the caller's order is kept. Seven values answer index 3; an even count
    // answers the upper of the two middle ones, index 2 of four. An empty vector has no element to
    // read.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray BenchTree::baseFolder(int argc, char** argv)
{
    return argc > 1 ? QByteArray(argv[1]) : QByteArray(POMVEX_BENCH_DEFAULT_DIR);
}

QString BenchTree::makeWorkFolder(const QByteArray& base, const char* prefix)
{
    QByteArray pattern = base + '/' + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a folder in %s\n", base.constData());
        return QString();
    }
    return QFile::decodeName(pattern);
}

std::optional<quint64> BenchTree::createAnnounced(const QString& root, int folders, int files, const QString& cleanup)
{
    std::printf("generating %d files in %d folders in %s\n", files, folders, qPrintable(root));
    // Generating can take a while, and buffered output would otherwise show up only later.
    std::fflush(stdout);
    const std::optional<quint64> made = create(root, folders, files);
    if (!made) {
        std::fprintf(stderr, "cannot generate the tree\n");
        // cleanup is deleted with everything in it and need not be root itself, so it must be a
        // folder the benchmark owns.
        remove(cleanup);
    }
    return made;
}

std::optional<quint64> BenchTree::createCachesAnnounced(const QString& caches, const QString& bundles,
                                                       int applications, int folders, int files,
                                                       const QString& cleanup)
{
    std::printf("generating %d files in %d folders of %d applications' caches in %s\n", files, folders,
                applications, qPrintable(caches));
    std::fflush(stdout);
    const std::optional<quint64> made = createCaches(caches, bundles, applications, folders, files);
    if (!made) {
        std::fprintf(stderr, "cannot generate the tree\n");
        // Bundles may already be written when the caches fail, so cleanup has to contain both
        // folders for nothing to stay behind.
        remove(cleanup);
    }
    return made;
}

double BenchTree::timeDu(const QStringList& arguments, bool* failed)
{
    QElapsedTimer timer;
    timer.start();
    const ProcessResult du = runProcess(QStringLiteral("du"), arguments);
    // The time covers starting du as well as its work. The flag is only ever raised, so one flag
    // can gather several calls, and the caller must set it to false before the first.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *failed = *failed || !du.started || du.exitCode != 0;
    return ms;
}
