// The duplicate page's search as a user meets it, beside jdupes, fdupes and rdfind, each a whole
// process, in turn (rounds interleaved, order rotated), warm cache.
//
// Ours runs as the page runs it: a fresh process (this program again, in its child mode) makes the
// program's services, then one front end (DuplicateFilesOpt) with the page's options (no hidden
// entries, no system folders, every file larger than 0 bytes), the search with its byte-for-byte
// confirmation, the result tree, and the page's result with its category trees. The time is the
// search's, from the start to the result the page shows; the whole process's time and its peak
// resident memory (each process's own) are printed beside it. The first round of each contender
// also checks its groups; on tmpfs there is no cache to warm. The peers search the same files:
// recursively, no hidden entries, no empty files, no links followed, hard links as one file. Every
// contender's groups (sets of paths) are compared with ours.
//
// Workloads:
//   (a) files (default 200,000) in folders of 100, 10 % of them copies of other files, sizes from
//       64 bytes to 256 KiB (most below 8 KiB, many sharing a size); then the same tree grown to
//       the memory size (default 400,000) for the peak memory beside jdupes.
//   (b) 1,000 files of 1 MiB that differ only in their last bytes, 10 % of them copies.
//
//   DuplicateSearchBench [folder] [files] [memory-files]
//       the trees are made in a new folder inside folder (default /dev/shm, a tmpfs) and removed
//       afterwards; memory-files 0 leaves the memory run out
//   DuplicateSearchBench --search <folder> <searches> [groups-file]
//       the child: searches folder as the page does, that many times in this one process, prints
//       "first-ms", "later-ms" (the median of the later searches) and "groups", and writes the
//       first search's groups to groups-file (paths one a line, a blank line after each group)
//   DuplicateSearchBench --make <small|tail> <folder> [files]
//       makes one workload's tree in folder (an existing empty folder) and keeps it, for profiling
#include "BenchRun.h"
#include "BenchTree.h"

#include "Program/ProgramServices.h"
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"
#include "RightView/Duplicate/Tool/DuplicateResult.h"
#include "RightView/Duplicate/Tool/duplicateFind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DefaultFiles = 200000;
constexpr int DefaultMemoryFiles = 400000;
constexpr int FilesPerFolder = 100;
constexpr int Rounds = 5;
constexpr int MemoryRounds = 3;
constexpr int TailFiles = 1000;
constexpr qint64 TailSize = 1024 * 1024;

// Targets: ours / peer.
constexpr double JdupesTarget = 0.8;
constexpr double RdfindTailTarget = 1.0;
constexpr double MemoryTarget = 1.5;

using Group = std::vector<QByteArray>;
using Groups = std::set<Group>;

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

void fill(QByteArray& data, quint64 seed)
{
    Rng rng{seed * 0x9E3779B97F4A7C15ULL + 1};
    for (qint64 i = 0; i < data.size(); i += 8) {
        const quint64 word = rng.next();
        std::memcpy(data.data() + i, &word, size_t(std::min<qint64>(8, data.size() - i)));
    }
}

bool writeFile(const QByteArray& path, const char* data, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done == size;
}

// Workload (a): files number first to first + count - 1 of one growing tree, file i in folder
// i / 100; about one in ten a copy of an earlier original.
class SmallFiles
{
public:
    explicit SmallFiles(QByteArray root) : m_root(std::move(root)) {}

    bool grow(int count)
    {
        std::printf("(a) making files %d to %d (10 %% of them copies) in %s\n", m_made, m_made + count - 1,
                    m_root.constData());
        std::fflush(stdout);
        QByteArray data;
        for (int end = m_made + count; m_made < end; ++m_made) {
            const int i = m_made;
            if (i % FilesPerFolder == 0) {
                const QByteArray top = m_root + "/d" + QByteArray::number(i / FilesPerFolder % 10);
                ::mkdir(top.constData(), 0755);
                if (::mkdir((top + "/e" + QByteArray::number(i / FilesPerFolder)).constData(), 0755) != 0)
                    return false;
            }
            quint64 seed = 0;
            qint64 size = 0;
            if (!m_originals.empty() && m_rng.next() % 10 == 0) {
                const auto& original = m_originals[size_t(m_rng.next() % m_originals.size())];
                seed = original.first;
                size = original.second;
            } else {
                seed = quint64(i) + 1;
                size = sizeFor();
                m_originals.emplace_back(seed, size);
            }
            data.resize(size);
            fill(data, seed);
            const QByteArray path = m_root + "/d" + QByteArray::number(i / FilesPerFolder % 10) + "/e"
                                    + QByteArray::number(i / FilesPerFolder) + "/f" + QByteArray::number(i) + ".bin";
            if (!writeFile(path, data.constData(), size))
                return false;
            m_bytes += quint64(size);
        }
        std::printf("    %d files, %.2f GB\n", m_made, double(m_bytes) / 1e9);
        return true;
    }

private:
    qint64 sizeFor()
    {
        const quint64 pick = m_rng.next() % 100;
        if (pick < 80)
            return 64 + qint64(m_rng.next() % 8128); // up to 8 KiB
        if (pick < 98)
            return 8192 + qint64(m_rng.next() % 57344); // up to 64 KiB
        return 65536 + qint64(m_rng.next() % 196608); // up to 256 KiB
    }

    QByteArray m_root;
    Rng m_rng{12345};
    std::vector<std::pair<quint64, qint64>> m_originals; // seed, size
    int m_made = 0;
    quint64 m_bytes = 0;
};

// Workload (b): files of one size and the same bytes but for their last eight, which hold the
// file's own number (a copy takes an earlier file's number).
bool makeTailTree(const QByteArray& root)
{
    std::printf("(b) making %d files of %lld KiB that differ only in their last bytes in %s\n", TailFiles,
                TailSize / 1024, root.constData());
    std::fflush(stdout);
    QByteArray data(TailSize, Qt::Uninitialized);
    fill(data, 777);
    Rng rng{4242};
    for (int i = 0; i < TailFiles; ++i) {
        const QByteArray folder = root + "/t" + QByteArray::number(i % 10);
        ::mkdir(folder.constData(), 0755);
        const quint64 number = i > 0 && rng.next() % 10 == 0 ? rng.next() % quint64(i) : quint64(i);
        std::memcpy(data.data() + TailSize - 8, &number, 8);
        if (!writeFile(folder + "/f" + QByteArray::number(i) + ".dat", data.constData(), TailSize))
            return false;
    }
    return true;
}

void addGroup(Groups& groups, Group& current)
{
    if (current.size() > 1) {
        std::sort(current.begin(), current.end());
        groups.insert(current);
    }
    current.clear();
}

// Groups written one path a line, a blank line after each group (fdupes, jdupes, our child).
Groups blankLineGroups(const QByteArray& output)
{
    Groups groups;
    Group current;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            addGroup(groups, current);
        else
            current.push_back(line);
    }
    addGroup(groups, current);
    return groups;
}

// rdfind's results file: "duptype id depth size device inode priority name"; a group shares |id|.
Groups rdfindGroups(const QString& results)
{
    QFile file(results);
    std::map<qint64, Group> byId;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            int blanks = 0;
            qsizetype at = 0;
            while (blanks < 7 && at >= 0) {
                at = line.indexOf(' ', at);
                if (at >= 0) {
                    ++blanks;
                    ++at;
                }
            }
            if (blanks < 7)
                continue;
            const QList<QByteArray> fields = line.split(' ');
            byId[std::llabs(fields[1].toLongLong())].push_back(line.mid(at));
        }
    Groups groups;
    for (auto& [id, paths] : byId)
        addGroup(groups, paths);
    return groups;
}

double mib(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// ---- the child: the page's search ----

int searchChild(const QString& folder, int searches, const QString& groupsFile)
{
    const ProgramServices program;
    std::vector<double> later;
    size_t groupCount = 0;
    for (int search = 0; search < searches; ++search) {
        QElapsedTimer timer;
        timer.start();
        DuplicateFilesOpt front(duplicateFind::Services::from(program.services()));
        front.setSearchOption(_SEARCH_OPTION{false, false}); // the page's options
        front.beginSearchAtPath(folder, 0);
        const std::shared_ptr<SimpleTreeNode> root = front.getDuplicateFiles();
        DuplicateResult result;
        result.setResult(root, folder);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (search == 0) {
            std::printf("first-ms %.3f\n", ms);
            groupCount = root ? root->children().size() : 0;
            if (!groupsFile.isEmpty()) {
                QFile out(groupsFile);
                if (!out.open(QIODevice::WriteOnly))
                    return 1;
                if (root)
                    for (const TreeNodePtr& group : root->children()) {
                        for (const TreeNodePtr& leaf : group->children())
                            out.write(QFile::encodeName(SimpleTreeNode::dataOf(leaf.get()).name) + '\n');
                        out.write("\n");
                    }
            }
        } else {
            later.push_back(ms);
        }
    }
    if (!later.empty())
        std::printf("later-ms %.3f\n", BenchTree::median(later));
    std::printf("groups %zu\n", groupCount);
    return 0;
}

// ---- the parent ----

struct Peer {
    QString name;
    QStringList arguments; // the folder is added last (rdfind's results file is set by the caller)
};

bool installed(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

class Contest
{
public:
    Contest(QString work, QString tree) : m_work(std::move(work)), m_tree(std::move(tree)) {}

    // Ours: one search in a fresh process; the first round also writes our groups.
    void addOurs()
    {
        m_rounds.add(ours(), [this]() -> std::optional<double> {
            const QString groupsFile = m_work + QStringLiteral("/ours.groups");
            const bool first = m_ourGroups.empty() && !m_ourGroupsRead;
            QStringList arguments{QStringLiteral("--search"), m_tree, QStringLiteral("1")};
            if (first)
                arguments << groupsFile;
            const ProcessRun run = BenchRun::runSelf(arguments);
            const std::optional<double> ms = BenchRun::field(run.output, "first-ms");
            if (!run.ok || !ms)
                return std::nullopt;
            if (first) {
                QFile file(groupsFile);
                if (!file.open(QIODevice::ReadOnly))
                    return std::nullopt;
                m_ourGroups = blankLineGroups(file.readAll());
                m_ourGroupsRead = true;
                QFile::remove(groupsFile);
            }
            m_process[ours()].push_back(run.ms);
            m_peak[ours()].push_back(run.peakBytes);
            return *ms;
        });
    }

    void addPeer(const Peer& peer)
    {
        if (!installed(peer.name)) {
            std::printf("%s is not installed: left out\n", qPrintable(peer.name));
            return;
        }
        m_peers.push_back(peer.name);
        m_rounds.add(peer.name, [this, peer]() -> std::optional<double> {
            const bool rdfind = peer.name == QLatin1String("rdfind");
            const QString results = m_work + QStringLiteral("/rdfind-results.txt");
            QStringList arguments = peer.arguments;
            if (rdfind)
                arguments << QStringLiteral("-outputname") << results;
            arguments << m_tree;
            const bool first = !m_theirGroups.contains(peer.name);
            const ProcessRun run = BenchRun::runProcess(peer.name, arguments, first && !rdfind);
            if (!run.ok)
                return std::nullopt;
            if (first)
                m_theirGroups[peer.name] = rdfind ? rdfindGroups(results) : blankLineGroups(run.output);
            if (rdfind)
                QFile::remove(results);
            m_process[peer.name].push_back(run.ms);
            m_peak[peer.name].push_back(run.peakBytes);
            return run.ms;
        });
    }

    bool run(int rounds) { return m_rounds.run(rounds); }

    // The medians, the ratios, the peaks and whether the groups agree; answers whether they do.
    bool report(const char* workload)
    {
        std::printf("\n%s\n", workload);
        m_rounds.print();
        std::printf("  ours as a whole process (start, services, search, exit): %.1f ms\n",
                    BenchTree::median(m_process[ours()]));
        for (const QString& peer : m_peers)
            std::printf("  ratio ours whole process / %s: %.2f\n", qPrintable(peer),
                        BenchTree::median(m_process[ours()]) / BenchTree::median(m_process[peer]));
        std::printf("  peak resident memory: ours %.1f MiB", mib(peak(ours())));
        for (const QString& peer : m_peers)
            std::printf(", %s %.1f MiB", qPrintable(peer), mib(peak(peer)));
        std::printf("\n");
        size_t copies = 0;
        for (const Group& group : m_ourGroups)
            copies += group.size() - 1;
        std::printf("  ours found %zu groups (%zu files that are copies)\n", m_ourGroups.size(), copies);
        bool same = true;
        for (const QString& peer : m_peers) {
            const Groups& theirs = m_theirGroups[peer];
            const bool equal = theirs == m_ourGroups;
            same = same && equal;
            std::printf("  %s found %zu groups: %s\n", qPrintable(peer), theirs.size(),
                        equal ? "the same groups" : "OTHER GROUPS");
        }
        return same;
    }

    double ratio(const QString& peer) const { return m_rounds.median(ours()) / m_rounds.median(peer); }
    double peakRatio(const QString& peer) const { return double(peak(ours())) / double(peak(peer)); }
    qint64 peak(const QString& name) const
    {
        const auto found = m_peak.find(name);
        if (found == m_peak.end() || found->second.empty())
            return 0;
        std::vector<double> values(found->second.begin(), found->second.end());
        return qint64(BenchTree::median(values));
    }
    bool has(const QString& peer) const { return std::find(m_peers.begin(), m_peers.end(), peer) != m_peers.end(); }
    static QString ours() { return QStringLiteral("ours (page search, fresh process)"); }

private:
    QString m_work;
    QString m_tree;
    BenchRounds m_rounds;
    std::vector<QString> m_peers;
    Groups m_ourGroups;
    bool m_ourGroupsRead = false;
    std::map<QString, Groups> m_theirGroups;
    std::map<QString, std::vector<double>> m_process;
    std::map<QString, std::vector<qint64>> m_peak;
};

const Peer Jdupes{QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-A")}};
const Peer Fdupes{QStringLiteral("fdupes"),
                  {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-A")}};
const Peer Rdfind{QStringLiteral("rdfind"), {QStringLiteral("-dryrun"), QStringLiteral("true")}};

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

int runParent(const QByteArray& base, int files, int memoryFiles)
{
    const QString work = BenchTree::makeWorkFolder(base, "duplicate-bench");
    if (work.isEmpty())
        return 1;
    bool ok = true;
    bool sameGroups = true;
    std::vector<QString> summary;

    // (a) small files.
    const QString small = work + QStringLiteral("/small");
    ::mkdir(QFile::encodeName(small).constData(), 0755);
    SmallFiles tree(QFile::encodeName(small));
    if (!tree.grow(files)) {
        std::fprintf(stderr, "cannot make the tree\n");
        BenchTree::remove(work);
        return 1;
    }
    {
        Contest timed(work, small);
        timed.addOurs();
        timed.addPeer(Jdupes);
        timed.addPeer(Fdupes);
        timed.addPeer(Rdfind);
        ok = timed.run(Rounds) && ok;
        sameGroups = timed.report(qPrintable(QStringLiteral("(a) %1 small files, 10 % copies").arg(files))) && sameGroups;
        if (timed.has(Jdupes.name)) {
            summary.push_back(QStringLiteral("(a) time ours / jdupes at %1 files: %2 (target <= %3): %4")
                                  .arg(files)
                                  .arg(timed.ratio(Jdupes.name), 0, 'f', 2)
                                  .arg(JdupesTarget, 0, 'f', 1)
                                  .arg(QLatin1String(verdict(timed.ratio(Jdupes.name) <= JdupesTarget))));
            summary.push_back(QStringLiteral("(a) peak memory ours / jdupes at %1 files: %2 MiB / %3 MiB = %4 "
                                             "(target <= %5): %6")
                                  .arg(files)
                                  .arg(mib(timed.peak(Contest::ours())), 0, 'f', 1)
                                  .arg(mib(timed.peak(Jdupes.name)), 0, 'f', 1)
                                  .arg(timed.peakRatio(Jdupes.name), 0, 'f', 2)
                                  .arg(MemoryTarget, 0, 'f', 1)
                                  .arg(QLatin1String(verdict(timed.peakRatio(Jdupes.name) <= MemoryTarget))));
        }
    }
    // Later searches in the same process, for comparison with the first.
    {
        const ProcessRun run = BenchRun::runSelf({QStringLiteral("--search"), small, QStringLiteral("3")});
        const std::optional<double> first = BenchRun::field(run.output, "first-ms");
        const std::optional<double> later = BenchRun::field(run.output, "later-ms");
        if (run.ok && first && later)
            std::printf("  ours in one process: first search %.1f ms, later searches %.1f ms (median of 2)\n", *first,
                        *later);
    }

    // The memory size: the same tree grown, ours and jdupes alone.
    if (memoryFiles > files && installed(Jdupes.name)) {
        if (tree.grow(memoryFiles - files)) {
            Contest contest(work, small);
            contest.addOurs();
            contest.addPeer(Jdupes);
            ok = contest.run(MemoryRounds) && ok;
            sameGroups = contest.report(qPrintable(QStringLiteral("(a) grown to %1 files").arg(memoryFiles))) && sameGroups;
            summary.push_back(QStringLiteral("(a) time ours / jdupes at %1 files: %2").arg(memoryFiles).arg(
                contest.ratio(Jdupes.name), 0, 'f', 2));
            summary.push_back(QStringLiteral("(a) peak memory ours / jdupes at %1 files: %2 MiB / %3 MiB = %4 "
                                             "(target <= %5): %6")
                                  .arg(memoryFiles)
                                  .arg(mib(contest.peak(Contest::ours())), 0, 'f', 1)
                                  .arg(mib(contest.peak(Jdupes.name)), 0, 'f', 1)
                                  .arg(contest.peakRatio(Jdupes.name), 0, 'f', 2)
                                  .arg(MemoryTarget, 0, 'f', 1)
                                  .arg(QLatin1String(verdict(contest.peakRatio(Jdupes.name) <= MemoryTarget))));
        } else {
            std::fprintf(stderr, "cannot grow the tree\n");
            ok = false;
        }
    }
    BenchTree::remove(small);

    // (b) equal sizes, different ends.
    const QString tail = work + QStringLiteral("/tail");
    ::mkdir(QFile::encodeName(tail).constData(), 0755);
    if (makeTailTree(QFile::encodeName(tail))) {
        Contest contest(work, tail);
        contest.addOurs();
        contest.addPeer(Rdfind);
        contest.addPeer(Jdupes);
        ok = contest.run(Rounds) && ok;
        sameGroups = contest.report(qPrintable(QStringLiteral("(b) %1 files of one size that differ at their end")
                                                   .arg(TailFiles))) && sameGroups;
        if (contest.has(Rdfind.name))
            summary.push_back(QStringLiteral("(b) time ours / rdfind: %1 (target <= %2): %3")
                                  .arg(contest.ratio(Rdfind.name), 0, 'f', 2)
                                  .arg(RdfindTailTarget, 0, 'f', 1)
                                  .arg(QLatin1String(verdict(contest.ratio(Rdfind.name) <= RdfindTailTarget))));
    } else {
        std::fprintf(stderr, "cannot make the tree of equal sizes\n");
        ok = false;
    }
    BenchTree::remove(work);

    std::printf("\nsummary (medians, contenders in turn; ours is the page's search in a fresh process)\n");
    for (const QString& line : summary)
        std::printf("  %s\n", qPrintable(line));
    std::printf("  groups: %s\n", sameGroups ? "every contender found the same groups" : "THE GROUPS DIFFER");
    return ok && sameGroups ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 4 && std::strcmp(argv[1], "--make") == 0) {
        if (std::strcmp(argv[2], "tail") == 0)
            return makeTailTree(QByteArray(argv[3])) ? 0 : 1;
        SmallFiles tree{QByteArray(argv[3])};
        return tree.grow(argc > 4 ? std::atoi(argv[4]) : DefaultFiles) ? 0 : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--search") == 0)
        return searchChild(QFile::decodeName(argv[2]), std::max(1, std::atoi(argv[3])),
                           argc > 4 ? QFile::decodeName(argv[4]) : QString());
    const QByteArray base = argc > 1 ? QByteArray(argv[1]) : QByteArray("/dev/shm");
    const int files = argc > 2 ? std::atoi(argv[2]) : DefaultFiles;
    const int memoryFiles = argc > 3 ? std::atoi(argv[3]) : DefaultMemoryFiles;
    if (files < 2) {
        std::fprintf(stderr, "usage: DuplicateSearchBench [folder] [files] [memory-files]\n");
        return 2;
    }
    return runParent(base, files, memoryFiles);
}
