// The duplicate finder's search (duplicateFind: walk, size buckets, checksums on a few threads,
// groups in walk order) against fdupes, jdupes and rdfind from Debian over the same generated tree,
// warm cache: 100,000 files in 1,000 folders, sizes from 64 bytes to 256 KiB (most small, a few
// large, many sharing a size), 10 % of them copies of other files. Prints each median, the ratio of
// the fastest other tool's median to ours, and whether every tool found the same groups.
//
// Then ours with each way of keeping its reads out of the page cache (warm, 3 rounds each): the
// way it takes, the fallback that notes a file's cached pages and drops the others, and plain
// reads. Then once from a cold cache (the tree's pages dropped first), ours beside jdupes: the
// time, and how much of the tree each leaves in the page cache.
//
//   DuplicateSearchBench [folder]   the tree is made in a new folder inside folder (default: the
//                                   build folder) and removed afterwards
#include "BenchTree.h"

#include "Public/ProgramServices.h"
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"
#include "RightView/Duplicate/Tool/duplicateFind.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QDirIterator>
#include <QStandardPaths>
#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int Files = 100000;
constexpr int Copies = Files / 10;
constexpr int Folders = 1000;
constexpr int OurRounds = 7;
constexpr int ToolRounds = 3;

using Groups = std::set<std::vector<QString>>;

struct Rng {
    quint64 x;
    quint64 next()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
};

qint64 sizeFor(Rng& rng)
{
    const quint64 pick = rng.next() % 100;
    if (pick < 80)
        return 64 + qint64(rng.next() % 8128);        // up to 8 KiB
    if (pick < 98)
        return 8192 + qint64(rng.next() % 57344);     // up to 64 KiB
    return 65536 + qint64(rng.next() % 196608);       // up to 256 KiB
}

QByteArray contentFor(quint64 seed, qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    Rng rng{seed * 0x9E3779B97F4A7C15ULL + 1};
    for (qint64 i = 0; i < size; i += 8) {
        const quint64 word = rng.next();
        std::memcpy(data.data() + i, &word, size_t(std::min<qint64>(8, size - i)));
    }
    return data;
}

bool makeTree(const QString& root)
{
    std::printf("making %d files (%d of them copies) in %d folders under %s\n", Files, Copies, Folders, qPrintable(root));
    std::fflush(stdout);
    QStringList folders;
    for (int i = 0; i < Folders; ++i) {
        const QString folder = QStringLiteral("%1/d%2/e%3").arg(root).arg(i % 10).arg(i);
        if (!QDir().mkpath(folder))
            return false;
        folders << folder;
    }
    Rng rng{12345};
    std::vector<std::pair<quint64, qint64>> originals; // seed, size
    quint64 bytes = 0;
    for (int i = 0; i < Files; ++i) {
        quint64 seed;
        qint64 size;
        if (i >= Files - Copies) {
            const auto& original = originals[size_t(rng.next() % originals.size())];
            seed = original.first;
            size = original.second;
        } else {
            seed = quint64(i) + 1;
            size = sizeFor(rng);
            originals.emplace_back(seed, size);
        }
        QFile file(QStringLiteral("%1/f%2.bin").arg(folders[i % Folders]).arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(contentFor(seed, size)) != size)
            return false;
        bytes += quint64(size);
    }
    std::printf("  %.2f GB written\n", double(bytes) / 1e9);
    return true;
}

Groups ourGroups(const QString& root, double* ms, ScanFileSystem* fileSystem = nullptr)
{
    const ProgramServices program;
    QElapsedTimer timer;
    timer.start();
    duplicateFind finder(fileSystem ? duplicateFind::Services{fileSystem} : duplicateFind::Services::from(program.services()));
    finder.setSearchOption(true, true);
    finder.searchDuplicateFileAtPath(root, 0);
    std::vector<FileItemPtr> files;
    finder.getAllDuplicateFile(files);
    *ms = double(timer.nsecsElapsed()) / 1e6;
    Groups groups;
    for (const auto& run : DuplicateFilesOpt::splitRuns(files)) {
        std::vector<QString> paths;
        for (const FileItemPtr& file : run)
            paths.push_back(file->filePathName);
        std::sort(paths.begin(), paths.end());
        groups.insert(paths);
    }
    return groups;
}

// Groups in the blank-line-separated form of fdupes and jdupes.
Groups blankLineGroups(const QByteArray& output)
{
    Groups groups;
    std::vector<QString> current;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty()) {
            if (current.size() > 1) {
                std::sort(current.begin(), current.end());
                groups.insert(current);
            }
            current.clear();
        } else {
            current.push_back(QString::fromUtf8(line));
        }
    }
    if (current.size() > 1) {
        std::sort(current.begin(), current.end());
        groups.insert(current);
    }
    return groups;
}

// rdfind's results file: "duptype id depth size device inode priority name", a group sharing |id|.
Groups rdfindGroups(const QString& results)
{
    QFile file(results);
    std::map<qint64, std::vector<QString>> byId;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 8)
                continue;
            const qint64 id = std::llabs(fields[1].toLongLong());
            // The name is everything after the seventh blank (it may hold blanks itself).
            byId[id].push_back(QString::fromUtf8(line).section(QLatin1Char(' '), 7));
        }
    Groups groups;
    for (auto& [id, paths] : byId)
        if (paths.size() > 1) {
            std::sort(paths.begin(), paths.end());
            groups.insert(paths);
        }
    return groups;
}

struct Tool {
    const char* name;
    QStringList arguments;
};

QStringList treeFiles(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Drops the tree's pages from the page cache (each file written back first).
void evictTree(const QStringList& files)
{
    for (const QString& path : files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The bytes of the tree's files in the page cache.
double cachedMegabytes(const QStringList& files)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    quint64 pages = 0;
    std::vector<unsigned char> residency;
    for (const QString& path : files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        void* map = size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
        ::close(fd);
        if (map == MAP_FAILED)
            continue;
        residency.resize(size_t((size + page - 1) / page));
        if (::mincore(map, size_t(size), residency.data()) == 0)
            for (unsigned char resident : residency)
                pages += resident & 1;
        ::munmap(map, size_t(size));
    }
    return double(pages) * double(page) / 1e6;
}

Groups runTool(const Tool& tool, const QString& root, const QString& work, double* ms, bool* ok)
{
    QProcess process;
    process.setWorkingDirectory(work);
    QStringList arguments = tool.arguments;
    arguments << root;
    QElapsedTimer timer;
    timer.start();
    process.start(QString::fromLatin1(tool.name), arguments);
    const bool finished = process.waitForFinished(-1);
    *ms = double(timer.nsecsElapsed()) / 1e6;
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (QLatin1String(tool.name) == QLatin1String("rdfind"))
        return rdfindGroups(work + QStringLiteral("/results.txt"));
    return blankLineGroups(process.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray base = BenchTree::baseFolder(argc, argv);
    const QString work = BenchTree::makeWorkFolder(base, "duplicate-bench");
    if (work.isEmpty())
        return 1;
    const QString root = work + QStringLiteral("/tree");
    if (!makeTree(root)) {
        std::printf("could not make the tree\n");
        BenchTree::remove(work);
        return 1;
    }

    double ms = 0;
    Groups ours = ourGroups(root, &ms); // warms the cache
    std::vector<double> times;
    for (int round = 0; round < OurRounds; ++round) {
        ours = ourGroups(root, &ms);
        times.push_back(ms);
    }
    const double ourMedian = BenchTree::median(times);
    size_t copies = 0;
    for (const auto& group : ours)
        copies += group.size() - 1;
    std::printf("duplicateFind:   %9.1f ms  (%zu groups, %zu files that are copies)\n", ourMedian, ours.size(), copies);

    const Tool tools[] = {
        {"fdupes", {QStringLiteral("-r"), QStringLiteral("-q")}},
        {"jdupes", {QStringLiteral("-r"), QStringLiteral("-q")}},
        {"rdfind", {QStringLiteral("-dryrun"), QStringLiteral("true"), QStringLiteral("-outputname"),
                    QStringLiteral("results.txt")}},
    };
    double fastest = 0;
    QString fastestName;
    bool allSame = true;
    for (const Tool& tool : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool.name)).isEmpty()) {
            std::printf("%-16s not installed\n", tool.name);
            continue;
        }
        bool ok = false;
        Groups theirs = runTool(tool, root, work, &ms, &ok); // warm-up
        std::vector<double> toolTimes;
        for (int round = 0; round < ToolRounds && ok; ++round) {
            theirs = runTool(tool, root, work, &ms, &ok);
            toolTimes.push_back(ms);
        }
        if (!ok) {
            std::printf("%-16s failed\n", tool.name);
            continue;
        }
        const double median = BenchTree::median(toolTimes);
        const bool same = theirs == ours;
        allSame = allSame && same;
        std::printf("%-16s %9.1f ms  (%zu groups, %s groups)\n", tool.name, median, theirs.size(),
                    same ? "the same" : "OTHER");
        if (fastest == 0 || median < fastest) {
            fastest = median;
            fastestName = QString::fromLatin1(tool.name);
        }
    }
    if (fastest > 0)
        std::printf("ratio %s / duplicateFind: %.2f (above 1: ours is faster); groups %s\n", qPrintable(fastestName),
                    fastest / ourMedian, allSame ? "identical" : "DIFFER");

    using Bypass = LinuxScanFileSystem::CacheBypass;
    for (const auto& [bypass, name] : {std::pair{Bypass::DropAfterReading, "dropping after reading"},
                                       std::pair{Bypass::None, "plain reads"}}) {
        LinuxScanFileSystem fileSystem(bypass);
        std::vector<double> rounds;
        for (int round = 0; round < 3; ++round) {
            ourGroups(root, &ms, &fileSystem);
            rounds.push_back(ms);
        }
        std::printf("duplicateFind, %-22s %9.1f ms\n", name, BenchTree::median(rounds));
    }

    // Cold cache, once each.
    const QStringList files = treeFiles(root);
    evictTree(files);
    const double cachedBefore = cachedMegabytes(files);
    ourGroups(root, &ms);
    std::printf("cold cache (%.1f MB of the tree cached before): duplicateFind %9.1f ms, %.1f MB cached after\n",
                cachedBefore, ms, cachedMegabytes(files));
    {
        LinuxScanFileSystem dropping(LinuxScanFileSystem::CacheBypass::DropAfterReading);
        evictTree(files);
        ourGroups(root, &ms, &dropping);
        std::printf("cold cache: duplicateFind, dropping after reading %9.1f ms, %.1f MB cached after\n", ms,
                    cachedMegabytes(files));
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("jdupes")).isEmpty()) {
        evictTree(files);
        bool ok = false;
        runTool(tools[1], root, work, &ms, &ok);
        std::printf("cold cache: jdupes %9.1f ms, %.1f MB cached after\n", ms, cachedMegabytes(files));
    }
    BenchTree::remove(work);
    return 0;
}
