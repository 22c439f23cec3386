#include "RightView/LagFiles/Tool/EumeRoot.h"

#include "Platform/Dispatch.h"
#include "RightView/LagFiles/Tool/Progress.h"

#include <QFile>

EumeRoot::Services EumeRoot::Services::sharedServices()
{
    return Services{&FolderBatchReader::shared(), Progress::shareInit()};
}

EumeRoot::EumeRoot(Services services) : m_services(services)
{
    if (!m_services.reader)
        m_services.reader = &FolderBatchReader::shared();
    if (!m_services.pause)
        m_services.pause = Progress::shareInit();
}

void EumeRoot::prepare(const QString& path)
{
    const QByteArray given = QFile::encodeName(path);
    const QByteArray resolved = m_services.reader->resolvedPath(given);
    FolderBatchEntry item;
    m_exists = !resolved.isEmpty() && m_services.reader->itemStatus(resolved, &item);
    QByteArray rootPath = m_exists ? resolved : given;
    if (m_exists && !item.isDirectory) {
        // A single item: the tree's root is its folder, and it is the one top-level entry.
        const qsizetype slash = resolved.lastIndexOf('/');
        m_singleFile = resolved.mid(slash + 1);
        rootPath = slash > 0 ? resolved.left(slash) : QByteArray("/");
    }
    m_tree = std::make_shared<FileNodeTree>(rootPath);
    m_treeOperator = std::make_unique<NodeTreeOperator>(*m_services.reader, *m_services.pause, m_tree);
    m_allFileCount.store(0);
    m_eumeFileCount.store(0);
    m_isStopScan.store(false);
    m_isPauseScan = false;
}

void EumeRoot::eumeAllRootFileNodeWithRootPath(const QString& path, Sink sink)
{
    prepare(path);
    m_running.store(true);
    dispatchAsyncGlobal([self = shared_from_this(), sink = std::move(sink)] { self->run(sink); });
}

float EumeRoot::getProgress() const
{
    const int all = m_allFileCount.load();
    if (all <= 0)
        return 0;
    return float(double(m_eumeFileCount.load()) * 100.0 / double(all));
}

void EumeRoot::stopScan()
{
    m_isStopScan.store(true);
    if (m_treeOperator)
        m_treeOperator->stopScan();
}

EumeRoot::Result EumeRoot::run(const Sink& sink)
{
    struct Running {
        std::atomic<bool>& flag;
        ~Running() { flag.store(false); }
    } running{m_running};
    m_running.store(true);
    Result result;
    if (!m_tree || !m_exists)
        return result;
    FileNodeTree& tree = *m_tree;
    const FileNodePtr& root = tree.root();
    FolderBatchReader& reader = *m_services.reader;

    if (!m_singleFile.isEmpty()) {
        FolderBatchEntry item;
        const QByteArray path = root->pathBytes() + (root->pathBytes().endsWith('/') ? "" : "/") + m_singleFile;
        const quint64 size = reader.itemStatus(path, &item) ? item.logicalSize : 0;
        tree.addChild(root, m_singleFile, false, size, item.identity);
        tree.addToSize(*root, size);
        return result;
    }

    int status = 0;
    std::unique_ptr<FolderBatchReader::Iterator> folder = reader.openFolder(root->pathBytes(), &status);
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

    bool stopped = false;
    for (FolderBatchEntry& entry : entries) {
        if (isStopScan()) {
            stopped = true;
            break;
        }
        m_services.pause->isPause();
        if (entry.isDirectory) {
            FileNodePtr node = tree.addChild(root, entry.name, true, 0, entry.identity);
            if (NodeTreeOperator::sameMount(entry.identity, folder->identity())) {
                int openStatus = 0;
                auto sub = reader.openChild(*folder, entry, node->pathBytes(), &openStatus);
                if (sub)
                    m_treeOperator->getFileSizeWithPat(*sub, node);
            }
            tree.finishFolder(*node);
        } else {
            tree.addChild(root, std::move(entry.name), false, entry.logicalSize, entry.identity);
            tree.addToSize(*root, entry.logicalSize);
        }
        m_eumeFileCount.fetch_add(1);
    }
    result.stopped = stopped || isStopScan();
    result.eumeFileCount = m_eumeFileCount.load();
    if (!stopped && sink.endScan)
        sink.endScan();
    return result;
}
