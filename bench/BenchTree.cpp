#include "BenchTree.h"

#include "Platform/ProcessRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Makes the files of folder number `folder` (of `count`) in dirFd: file i belongs to folder
// i % count. Adds their sizes to total; answers false when one cannot be made.
bool makeFiles(int dirFd, int folder, int count, int files, quint64& total)
{
    char name[32];
    for (int i = folder; i < files; i += count) {
        std::snprintf(name, sizeof name, "f%06d.dat", i);
        const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const off_t size = off_t((quint64(i) * 7919u) % 8192u);
        const bool sized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!sized)
            return false;
        total += quint64(size);
    }
    return true;
}

} // namespace

std::optional<quint64> BenchTree::create(const QString& root, int folders, int files)
{
    if (folders < 1)
        return std::nullopt;
    const int rootFd = ::open(QFile::encodeName(root).constData(), DirectoryFlags);
    if (rootFd < 0)
        return std::nullopt;

    const int topLevel = std::min(folders, 100);
    const int nested = folders - topLevel;
    quint64 total = 0;
    int folderNumber = 0; // files go round-robin over every generated folder
    char name[32];
    bool ok = true;
    for (int t = 0; t < topLevel && ok; ++t) {
        std::snprintf(name, sizeof name, "g%03d", t);
        const int topFd = ::mkdirat(rootFd, name, 0755) == 0 ? ::openat(rootFd, name, DirectoryFlags) : -1;
        if (topFd < 0) {
            ok = false;
            break;
        }
        ok = makeFiles(topFd, folderNumber++, folders, files, total);
        // This top-level folder's share of the nested folders.
        const int share = nested / topLevel + (t < nested % topLevel ? 1 : 0);
        for (int d = 0; d < share && ok; ++d) {
            std::snprintf(name, sizeof name, "d%04d", d);
            const int fd = ::mkdirat(topFd, name, 0755) == 0 ? ::openat(topFd, name, DirectoryFlags) : -1;
            ok = fd >= 0 && makeFiles(fd, folderNumber++, folders, files, total);
            if (fd >= 0)
                ::close(fd);
        }
        ::close(topFd);
    }
    ::close(rootFd);
    if (!ok)
        return std::nullopt;
    return total;
}

bool BenchTree::remove(const QString& root)
{
    runProcess(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), root});
    struct stat st {};
    return ::lstat(QFile::encodeName(root).constData(), &st) != 0;
}

double BenchTree::median(std::vector<double> values)
{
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
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a folder in %s\n", base.constData());
        return QString();
    }
    return QFile::decodeName(pattern);
}

std::optional<quint64> BenchTree::createAnnounced(const QString& root, int folders, int files, const QString& cleanup)
{
    std::printf("generating %d files in %d folders in %s\n", files, folders, qPrintable(root));
    std::fflush(stdout);
    const std::optional<quint64> made = create(root, folders, files);
    if (!made) {
        std::fprintf(stderr, "cannot generate the tree\n");
        remove(cleanup);
    }
    return made;
}

double BenchTree::timeDu(const QStringList& arguments, bool* failed)
{
    QElapsedTimer timer;
    timer.start();
    const ProcessResult du = runProcess(QStringLiteral("du"), arguments);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *failed = *failed || !du.started || du.exitCode != 0;
    return ms;
}
