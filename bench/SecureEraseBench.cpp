// Times the shredder's secure overwrite of one file through the product's code path
// (SecureEraser::securelyEraseFile over the Linux erase calls: one zero pass, fsync, the cut, the
// new name and the removal) beside GNU `shred -n 0 -z` (one zero pass, flushed: the same work on the
// data) and, as a second figure, `shred -n 1` (one pass of its own pattern, flushed). Each run gets
// a fresh file of non-zero bytes, written and flushed to the disk beforehand, untimed. The
// contenders take turns (BenchRounds, the order rotated each round); prints the medians and the
// ratios ours / peer.
//
// The files must lie on a disk: on tmpfs fsync does nothing and the figures would time memory
// copies. A folder on tmpfs (or ramfs) is refused.
//
//   SecureEraseBench [folder [MiB]]   the files are made in a new folder inside folder (default:
//                                     the build folder), MiB bytes each (default 1024)
#include "BenchRun.h"
#include "BenchTree.h"

#include "Program/ProgramServices.h"
#include "RightView/FileErase/Tool/SecureEraser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr int DefaultRounds = 7;
constexpr qint64 DefaultMiB = 1024;
constexpr double TargetToShred = 0.8;
constexpr long TmpfsMagic = 0x01021994;
constexpr long RamfsMagic = 0x858458f6;

// Whether folder lies on a file system that keeps its files in memory only.
bool inMemory(const QByteArray& folder)
{
    struct statfs facts {};
    if (::statfs(folder.constData(), &facts) != 0)
        return false;
    return long(facts.f_type) == TmpfsMagic || long(facts.f_type) == RamfsMagic;
}

// A file of size bytes that are not zeros, written piece bytes at a time and flushed to the disk;
// its pages stay in the cache.
bool makeFile(const QString& path, qint64 size, qint64 piece)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    QByteArray block(int(piece), '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ 0x5a);
    for (qint64 written = 0; written < size; written += block.size()) {
        if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) <= 0)
            return false;
    }
    return ::fsync(file.handle()) == 0;
}

struct Kind {
    const char* what;
    qint64 piece;
};

// Makes a fresh file, then answers the milliseconds run took on it and adds the CPU time it took to
// *cpu; nothing when either failed. The file is gone afterwards whatever happened.
std::optional<double> timeOne(const QString& path, qint64 size, const Kind& kind, int cpuOf,
                              std::vector<double>* cpu, const std::function<bool()>& run)
{
    if (!makeFile(path, size, kind.piece)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        QFile::remove(path);
        return std::nullopt;
    }
    const double cpuBefore = BenchRun::cpuMs(cpuOf);
    QElapsedTimer timer;
    timer.start();
    const bool ok = run();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    cpu->push_back(BenchRun::cpuMs(cpuOf) - cpuBefore);
    QFile::remove(path);
    if (!ok)
        return std::nullopt;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray base = BenchTree::baseFolder(argc, argv);
    if (inMemory(base)) {
        std::fprintf(stderr,
                     "%s is on tmpfs, where fsync does nothing: give a folder on a disk (e.g. /var/tmp)\n",
                     base.constData());
        return 2;
    }
    const qint64 mib = argc > 2 ? std::atoll(argv[2]) : DefaultMiB;
    if (mib <= 0) {
        std::fprintf(stderr, "the size must be a positive number of MiB\n");
        return 2;
    }
    const qint64 size = mib << 20;
    const int rounds = argc > 3 ? std::max(std::atoi(argv[3]), 1) : DefaultRounds;
    const QString folder = BenchTree::makeWorkFolder(base, "secure-erase-bench");
    if (folder.isEmpty())
        return 1;
    const QString path = folder + QStringLiteral("/victim.bin");
    const QByteArray encoded = QFile::encodeName(path);

    ProgramServices program;
    const SecureEraser eraser(SecureEraser::Services::from(program.services()));
    const auto shred = [&path](QStringList arguments) {
        arguments << QStringLiteral("--") << path;
        return BenchRun::runProcess(QStringLiteral("shred"), arguments).ok;
    };

    const Kind kinds[] = {
        {"written in big blocks (4 MiB), flushed", qint64(4) << 20},
        {"written in small pieces (4 KiB), flushed and left cached, as just saved", 4096},
    };
    bool ok = true;
    for (const Kind& kind : kinds) {
        std::printf("\n== one pass over a file of %lld MiB %s, in %s, %d rounds in turn ==\n",
                    static_cast<long long>(mib), kind.what, qPrintable(folder), rounds);
        std::printf("load average before: %s\n", BenchRun::loadAverage().constData());
        std::fflush(stdout);
        const QString ours = QStringLiteral("securelyEraseFile, 1 pass");
        const QString zero = QStringLiteral("shred -n 0 -z");
        const QString pattern = QStringLiteral("shred -n 1");
        std::map<QString, std::vector<double>> cpu;
        BenchRounds series;
        series.add(ours, [&] {
            return timeOne(path, size, kind, RUSAGE_SELF, &cpu[ours],
                           [&] { return eraser.securelyEraseFile(encoded, 1).erased(); });
        });
        series.add(zero, [&] {
            return timeOne(path, size, kind, RUSAGE_CHILDREN, &cpu[zero], [&] {
                return shred({QStringLiteral("-n"), QStringLiteral("0"), QStringLiteral("-z")});
            });
        });
        series.add(pattern, [&] {
            return timeOne(path, size, kind, RUSAGE_CHILDREN, &cpu[pattern],
                           [&] { return shred({QStringLiteral("-n"), QStringLiteral("1")}); });
        });
        if (!series.run(rounds)) {
            std::fprintf(stderr, "a file could not be made or overwritten (is shred installed?)\n");
            ok = false;
            break;
        }
        std::printf("load average after:  %s\n", BenchRun::loadAverage().constData());
        series.print();
        const double oursMs = series.median(ours);
        std::printf("throughput: ours %.0f MiB/s, shred -n 0 -z %.0f MiB/s\n", double(mib) * 1000 / oursMs,
                    double(mib) * 1000 / series.median(zero));
        std::printf("CPU time (user + system), medians: ours %.0f ms, shred -n 0 -z %.0f ms, shred -n 1 %.0f ms\n",
                    BenchTree::median(cpu[ours]), BenchTree::median(cpu[zero]), BenchTree::median(cpu[pattern]));
        std::printf("ratio ours / shred -n 0 -z: %.2f (target: at most %.2f)\n", oursMs / series.median(zero),
                    TargetToShred);
        std::printf("ratio ours / shred -n 1:    %.2f\n", oursMs / series.median(pattern));
        std::fflush(stdout);
    }
    BenchTree::remove(folder);
    return ok ? 0 : 1;
}
