/*
 * Scans a folder, or a single file, into a FileNodeTree. prepare resolves the path, makes the tree
 * and resets the counters, so it has to come before run. run lists the whole top level first, then
 * lets one or more walkers, the calling thread among them, take work from one SubtreeQueue:
 * top-level entries by index, or subtrees handed over. They share the tree, the stop flag, the
 * pause switch and the finished counter, which getProgress sets against the top-level count.
 */
#include "RightView/LagFiles/Tool/EumeRoot.h"

#include "Platform/PlatformFolders.h"
#include "Public/AppServices.h"
#include "RightView/LagFiles/Tool/Progress.h"
#include "RightView/LagFiles/Tool/SubtreeQueue.h"

#include <QFile>
#include <algorithm>
#include <system_error>
#include <thread>

EumeRoot::Services EumeRoot::Services::from(const AppServices& app)
{
    return Services{app.folderReader, 0,
                    SystemFolder::load(PlatformFolders::resourcePath(QStringLiteral("SystemFile.plist")),
                                       PlatformFolders::homeDirectory())};
}

int EumeRoot::Services::walkerCount() const
{
    if (walkers > 0)
        return walkers;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MaxWalkers)));
}

EumeRoot::EumeRoot(Services services) : m_services(services) {}

void EumeRoot::prepare(const QString& path)
{
    m_singleFile.clear();
    const QByteArray given = QFile::encodeName(path);
    const QByteArray resolved = m_services.reader->resolvedPath(given);
    FolderBatchEntry item;
    m_exists = !resolved.isEmpty() && m_services.reader->itemStatus(resolved, &item);
    // A path that cannot be resolved still gets a tree, named by the path as given; run then
    // returns an empty result for it.
    QByteArray rootPath = m_exists ? resolved : given;
    if (m_exists && !item.isDirectory) {
        // A single item: the tree's root is its folder, and it is the one top-level entry.
        const qsizetype slash = resolved.lastIndexOf('/');
        // /a/b.iso gives b.iso under /a. For /b.iso the slash is at 0 and left(0) would be empty,
        // so the root is written out as /.
        m_singleFile = resolved.mid(slash + 1);
        rootPath = slash > 0 ? resolved.left(slash) : QByteArray("/");
    }
    m_tree = std::make_shared<FileNodeTree>(rootPath, m_services.systemFolder);
    m_allFileCount.store(0);
    m_eumeFileCount.store(0);
    m_stopped.store(false);
}

float EumeRoot::getProgress() const
{
    const int all = m_allFileCount.load();
    if (all <= 0)
        return 0;
    // Each top-level entry weighs the same, whatever its size: 10 of 40 finished gives 25.
    return float(double(m_eumeFileCount.load()) * 100.0 / double(all));
}

EumeRoot::Result EumeRoot::run(const std::atomic<bool>& stop, Progress& pause, const Sink& sink)
{
    struct Running {
        std::atomic<bool>& flag;
        std::atomic<bool>& stopped;
        const std::atomic<bool>& stop;
        ~Running()
        {
            // Happens on every return from run. The stop state is stored before the running flag
            // falls, so whoever sees the scan as over reads the final value.
            stopped.store(stop.load());
            flag.store(false);
        }
    } running{m_running, m_stopped, stop};
    m_running.store(true);
    Result result;
    if (!m_tree || !m_exists)
        return result;
    FileNodeTree& tree = *m_tree;
    FileNode& root = *tree.root();
    FolderBatchReader& reader = *m_services.reader;

    if (!m_singleFile.isEmpty()) {
        FolderBatchEntry item;
        const QByteArray path = root.pathBytes() + (root.pathBytes().endsWith('/') ? "" : "/") + m_singleFile;
        const quint64 size = reader.itemStatus(path, &item) ? item.logicalSize : 0;
        tree.addNode(root, m_singleFile, false, size, item.identity);
        tree.addToSize(root, size);
        return result;
    }

    int status = 0;
    std::unique_ptr<FolderBatchReader::Iterator> folder = reader.openFolder(root.pathBytes(), &status);
    if (!folder)
        return result;
    std::vector<FolderBatchEntry> entries;
    for (;;) {
        const int read = folder->readBatch(NodeTreeOperator::batchSize, entries);
        if (read != 0)
            break;
    }
    m_allFileCount.store(int(entries.size()));
    result.allFileCount = int(entries.size());

    // The top-level entries keep the order listed among equal sizes, whichever walker makes them.
    const quint64 firstSequence = tree.reserveSequences(entries.size());
    const bool anyFolder = std::any_of(entries.begin(), entries.end(), [](const FolderBatchEntry& entry) {
        return entry.isDirectory;
    });
    SubtreeQueue queue(tree, entries.size(), stop, m_eumeFileCount);
    const auto walker = [&] {
        NodeTreeOperator walk(reader, pause, stop, m_tree, &queue);
        // finished is false only on the first round: each later call to next tells the queue that
        // this walker is through with the work it took before.
        for (bool finished = false;; finished = true) {
            SubtreeQueue::Work work = queue.next(finished);
            if (work.kind == SubtreeQueue::Work::Kind::Done)
                return;
            if (work.kind == SubtreeQueue::Work::Kind::Handed) {
                walk.walkTask(*work.folder, *work.node, work.above, false);
                continue;
            }
            pause.isPause();
            // After a stop the remaining entries are still taken from the queue, but only reported
            // as skipped, so the loop ends through Done as usual.
            if (stop.load()) {
                queue.skipped();
                continue;
            }
            const FolderBatchEntry& entry = entries[work.index];
            const quint64 sequence = firstSequence + work.index;
            if (entry.isDirectory) {
                FileNode* node = walk.builder().addNode(root, entry.name, true, 0, entry.identity, sequence);
                std::unique_ptr<FolderBatchReader::Iterator> sub;
                // A folder that may not be entered or cannot be opened keeps its node and is
                // finished at once with nothing below it.
                if (NodeTreeOperator::mayEnter(entry, *folder)) {
                    int openStatus = 0;
                    sub = reader.openChild(*folder, entry, node->pathBytes(), &openStatus);
                }
                if (sub)
                    walk.walkTask(*sub, *node, nullptr, true);
                else
                    queue.finish(*node, nullptr, true);
            } else {
                walk.builder().addNode(root, entry.name, false, entry.logicalSize, entry.identity, sequence);
                tree.addToSize(root, entry.logicalSize);
                m_eumeFileCount.fetch_add(1);
            }
        }
    };
    std::vector<std::thread> others;
    const int walkers = anyFolder ? m_services.walkerCount() : 1;
    try {
        // Starts at 1 because the calling thread is a walker too: 8 walkers mean 7 threads. With
        // no folder at the top level none is started.
        for (int i = 1; i < walkers; ++i)
            others.emplace_back(walker);
    } catch (const std::system_error&) {
        // No thread to be had: the walk goes on with the walkers there are.
    }
    walker();
    // The walkers use this function's locals by reference, so they have to be joined before the
    // results are read and before it returns.
    for (std::thread& other : others)
        other.join();
    const bool stopped = queue.wasStopped();
    result.stopped = stopped || stop.load();
    result.eumeFileCount = m_eumeFileCount.load();
    // endScan goes by the queue alone: a stop set too late for the queue to notice marks the
    // result but does not hold endScan back.
    if (!stopped && sink.endScan)
        sink.endScan();
    return result;
}
