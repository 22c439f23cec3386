// Times the shredder's secure overwrite of a 1 GiB file, one pass with its flush, through the
// product's code path (SecureEraser::securelyEraseFile over the Linux erase calls: the zero pass,
// fsync, the cut, the new name and the removal) beside GNU `shred -n 1` (one pass of its own
// pattern, flushed; the file kept) and `shred -n 0 -z` (one zero pass), each on a fresh file whose
// blocks are written and flushed beforehand, untimed. The runs take turns; prints the medians and
// the ratio to `shred -n 1`.
//
//   SecureEraseBench [folder]   the files are made in a new folder inside folder (default: the
//                               build folder)
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "Public/ProgramServices.h"
#include "RightView/FileErase/Tool/SecureEraser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 FileSize = qint64(1) << 30;
constexpr int Rounds = 3;

// A file of FileSize bytes that are not zeros, on the disk (not only in the cache).
bool makeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(4 << 20, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ 0x5a);
    for (qint64 written = 0; written < FileSize; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    file.flush();
    return runProcess(QStringLiteral("sync"), {QStringLiteral("-f"), path}).exitCode == 0;
}

// Makes a fresh file, then answers the milliseconds run took on it (negative: it failed).
double timeOne(const QString& path, const std::function<bool(const QString&)>& run)
{
    if (!makeFile(path))
        return -1;
    QElapsedTimer timer;
    timer.start();
    const bool ok = run(path);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QFile::remove(path);
    return ok ? ms : -1;
}

bool runShred(const QStringList& arguments)
{
    const ProcessResult result = runProcess(QStringLiteral("shred"), arguments);
    return result.started && result.exitCode == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "secure-erase-bench");
    if (folder.isEmpty())
        return 1;
    const QString path = folder + QStringLiteral("/victim.bin");

    ProgramServices program;
    const SecureEraser eraser(SecureEraser::Services::from(program.services()));
    const auto ours = [&eraser](const QString& file) {
        return eraser.securelyEraseFile(QFile::encodeName(file), 1).erased();
    };
    const auto shredOne = [](const QString& file) { return runShred({QStringLiteral("-n"), QStringLiteral("1"), file}); };
    const auto shredZero = [](const QString& file) {
        return runShred({QStringLiteral("-n"), QStringLiteral("0"), QStringLiteral("-z"), file});
    };

    std::vector<double> product;
    std::vector<double> shred;
    std::vector<double> zero;
    for (int round = 0; round < Rounds; ++round) {
        std::printf("round %d of %d: one pass over %lld bytes\n", round + 1, Rounds, static_cast<long long>(FileSize));
        std::fflush(stdout);
        const double a = timeOne(path, ours);
        const double b = timeOne(path, shredOne);
        const double c = timeOne(path, shredZero);
        if (a < 0 || b < 0 || c < 0) {
            std::fprintf(stderr, "a file could not be made or overwritten (is shred installed?)\n");
            BenchTree::remove(folder);
            return 1;
        }
        product.push_back(a);
        shred.push_back(b);
        zero.push_back(c);
    }
    BenchTree::remove(folder);
    const double productMs = BenchTree::median(product);
    const double shredMs = BenchTree::median(shred);
    const double zeroMs = BenchTree::median(zero);
    std::printf("securelyEraseFile, 1 pass: %.1f ms (median of %d)\n", productMs, Rounds);
    std::printf("shred -n 1:                %.1f ms (median of %d)\n", shredMs, Rounds);
    std::printf("shred -n 0 -z:             %.1f ms (median of %d)\n", zeroMs, Rounds);
    std::printf("ratio securelyEraseFile / shred -n 1: %.2f (target: at most 1.10)\n", productMs / shredMs);
    std::printf("ratio securelyEraseFile / shred -n 0 -z: %.2f\n", productMs / zeroMs);
    return 0;
}
