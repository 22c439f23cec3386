// Feeds LLVMFuzzerTestOneInput the seed files and a fixed number of their random mutations, from a
// fixed seed, so every run tries the same inputs. For compilers without libFuzzer.
//
//   PropertyListFuzz [--runs N] [--seed S] SEED_FOLDER...

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Only mutated inputs are cut to this length; seed files are tried whole. One repeat step can add
// up to 64 * 16 = 1024 bytes, and an input gets up to eight steps.
constexpr qsizetype maxInputBytes = 64 * 1024;

// The input being tried, so that a crash can say which one it was.
const QByteArray* currentInput = nullptr;

// Runs inside a signal handler, perhaps with a damaged heap, so it uses plain write calls and
// static text instead of stdio or anything that allocates.
void reportInput(int signal)
{
    static const char digits[] = "0123456789abcdef";
    static const char head[] = "\nthe reader crashed on this input (hex):\n";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    // Outside tryInput there is no current input, and only the heading and a newline are printed.
    if (currentInput) {
        char pair[2];
        for (char byte : *currentInput) {
            // High half first: '<' is 0x3C and comes out as "3c".
            pair[0] = digits[(uint8_t(byte) >> 4) & 0xF];
            pair[1] = digits[uint8_t(byte) & 0xF];
            ignored = ::write(2, pair, 2);
        }
    }
    ignored = ::write(2, "\n", 1);
    (void)ignored;
    // With the default action back, raising the signal again ends the process by that same signal,
    // so the caller sees a crash and not a normal exit. The signal is blocked while its handler
    // runs and takes effect on return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void reportCrashes()
{
    // Deeply nested input can overflow the normal stack, leaving no room for the handler there.
    // The buffer is static because it must outlive this function.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = reportInput;
    // SA_RESETHAND keeps a second fault inside the handler from entering it again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}

void tryInput(const QByteArray& input)
{
    // Only the address is kept, so the input must live until the call returns. It does for main's
    // temporaries, which last to the end of the full expression.
    currentInput = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    currentInput = nullptr;
}

// Every choice comes from one generator, so adding, removing or reordering a pick changes all the
// inputs that follow for the same seed.
class Mutator
{
public:
    Mutator(uint64_t seed, const QList<QByteArray>& seeds) : m_random(seed), m_seeds(seeds) {}

    QByteArray next()
    {
        // Needs at least one seed, which main makes sure of before building the Mutator.
        QByteArray input = m_seeds.at(pick(m_seeds.size()));
        const int steps = 1 + pick(8);
        for (int i = 0; i < steps; ++i)
            mutate(input);
        return input.left(maxInputBytes);
    }

private:
    // Gives 0 to bound - 1. An empty range gives 0 without drawing a number, so callers must still
    // check before indexing.
    qsizetype pick(qsizetype bound) { return bound <= 0 ? 0 : qsizetype(m_random() % uint64_t(bound)); }

    void mutate(QByteArray& input)
    {
        static const uint8_t interesting[] = {0x00, 0x01, 0x0F, 0x10, 0x1F, 0x7F, 0x80, 0xFF, '<', '>', '/', '&'};
        // The size itself is a possible position, so insertions can also append. There, a cut
        // removes nothing and a repeat is skipped.
        const qsizetype at = pick(input.size() + 1);
        switch (pick(8)) {
        case 0: // flip a bit
            if (!input.isEmpty())
                input[pick(input.size())] ^= char(1 << pick(8));
            break;
        case 1: // a byte the formats care about
            if (!input.isEmpty())
                input[pick(input.size())] = char(interesting[pick(sizeof interesting)]);
            break;
        case 2: // random bytes in between
            for (qsizetype n = 1 + pick(8); n > 0; --n)
                input.insert(at, char(m_random()));
            break;
        case 3: // cut a piece out
            input.remove(at, 1 + pick(32));
            break;
        case 4: // repeat a piece (deeper nesting, longer lists)
            if (at < input.size()) {
                // The piece is a copy, put in front of the original: three repeats of "ab" leave
                // four in a row.
                const QByteArray piece = input.mid(at, 1 + pick(64));
                input.insert(at, piece.repeated(1 + pick(16)));
            }
            break;
        case 5: // a piece of another seed
            {
                const QByteArray& other = m_seeds.at(pick(m_seeds.size()));
                input.insert(at, other.mid(pick(other.size()), 1 + pick(64)));
            }
            break;
        case 6: // a number written over the binary trailer or anywhere near the end
            if (input.size() >= 8) {
                // Starts at one of the last 40 bytes: for 100 bytes, anywhere from 60 to 99. Near
                // the end fewer than eight bytes are written, and the length never changes.
                const qsizetype from = input.size() - 1 - pick(std::min<qsizetype>(input.size(), 40));
                const uint64_t value = pick(2) ? uint64_t(pick(256)) : m_random();
                for (qsizetype i = from; i < input.size() && i < from + 8; ++i)
                    input[i] = char(value >> (8 * (i - from)));
            }
            break;
        default: // swap two bytes
            if (input.size() >= 2)
                std::swap(input[pick(input.size())], input[pick(input.size())]);
            break;
        }
    }

    std::mt19937_64 m_random;
    // Refers to the caller's list, which must outlive the Mutator.
    const QList<QByteArray>& m_seeds;
};

} // namespace

int main(int argc, char** argv)
{
    long runs = 10000;
    uint64_t seed = 1;
    QList<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        // An option without a value after it fails this test and is taken as a folder name.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            const QDir folder(QString::fromLocal8Bit(argv[i]));
            // Sorted by name because the generator picks seeds by index; another order would give
            // other inputs.
            for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
                QFile file(folder.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    seeds.append(file.readAll());
            }
        }
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seed files\n");
        return 2;
    }

    reportCrashes();
    // The unchanged seeds go first, so a crash on one of them is not mistaken for the work of a
    // mutation.
    for (const QByteArray& input : seeds)
        tryInput(input);
    Mutator mutator(seed, seeds);
    for (long i = 0; i < runs; ++i)
        tryInput(mutator.next());
    std::printf("%lld seeds and %ld mutated inputs, seed %llu: no crash\n", static_cast<long long>(seeds.size()), runs,
                static_cast<unsigned long long>(seed));
    return 0;
}
