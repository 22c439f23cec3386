// The duplicate finder's CRC-64 (crc::update: carry-less multiplication where the processor has it,
// else slicing eight bytes at a time) against lzma_crc64 of
// liblzma (the XZ variant of CRC-64, a different polynomial, so only the speeds compare) over the
// same 64 MiB buffer in memory. Prints both medians in GB/s and their ratio.
#include "BenchTree.h"

#include "RightView/Duplicate/Tool/crc.h"

#include <QElapsedTimer>
#include <cstdio>
#include <lzma.h>
#include <vector>

namespace {

constexpr size_t Size = size_t(64) << 20;
constexpr int Rounds = 15;

template <typename Run>
double medianSeconds(Run run)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return BenchTree::median(times);
}

} // namespace

int main()
{
    std::vector<unsigned char> buffer(Size);
    quint64 x = 0x9E3779B97F4A7C15ULL;
    for (unsigned char& byte : buffer) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        byte = static_cast<unsigned char>(x);
    }
    volatile quint64 sink = 0;
    const double ours = medianSeconds([&] { sink = sink + crc::update(crc::initialValue, buffer.data(), buffer.size()); });
    const double theirs = medianSeconds([&] { sink = sink + lzma_crc64(buffer.data(), buffer.size(), 0); });
    const double gb = double(Size) / 1e9;
    std::printf("CRC-64 over %zu MiB, median of %d rounds\n", Size >> 20, Rounds);
    std::printf("  crc::update:             %.2f GB/s\n", gb / ours);
    std::printf("  lzma_crc64 (liblzma):    %.2f GB/s\n", gb / theirs);
    std::printf("  ratio ours / lzma_crc64: %.2f\n", theirs / ours);
    return 0;
}
