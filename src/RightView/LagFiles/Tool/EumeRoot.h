#pragma once

#include "Platform/FolderBatchReader.h"
#include "RightView/LagFiles/Tool/FileNodeTree.h"
#include "RightView/LagFiles/Tool/NodeTreeOperator.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class Progress;

// One scan of the large-file finder: lists the chosen folder's top-level entries and walks each
// top-level folder with a NodeTreeOperator, on a worker, into a FileNodeTree the page publishes
// from. The chosen path is brought to its real form first (links and "." or ".." resolved), so every
// path of the tree is the entry's own: "/" scanned gives "/usr", and nothing is reached through a
// link. Progress counts finished top-level entries.
class EumeRoot : public std::enable_shared_from_this<EumeRoot>
{
public:
    struct Services {
        FolderBatchReader* reader = nullptr;
        Progress* pause = nullptr;

        static Services sharedServices();
    };

    // Told on the worker when the loop ran through every top-level entry (not when stopped).
    struct Sink {
        std::function<void()> endScan;
    };

    struct Result {
        bool stopped = false;
        int allFileCount = 0;
        int eumeFileCount = 0;
    };

    explicit EumeRoot(Services services = Services::sharedServices());

    // Makes the tree for the folder (or file) at path; nothing is listed yet. Main thread.
    void prepare(const QString& path);
    // prepare, then the top-level scan as one block on the global queue; returns at once.
    void eumeAllRootFileNodeWithRootPath(const QString& path, Sink sink = {});
    // The top-level scan of the prepared tree, on the calling thread.
    Result run(const Sink& sink = {});

    std::shared_ptr<FileNodeTree> tree() const { return m_tree; }
    // The finished share of the top-level entries, 0 to 100; 0 while there are none.
    float getProgress() const;
    int allFileCount() const { return m_allFileCount.load(); }
    int eumeFileCount() const { return m_eumeFileCount.load(); }
    bool isRunning() const { return m_running.load(); }

    void pauseScan() { m_isPauseScan = !m_isPauseScan; }
    bool isPauseScan() const { return m_isPauseScan; }
    void stopScan();
    bool isStopScan() const { return m_isStopScan.load(); }

private:
    Services m_services;
    std::shared_ptr<FileNodeTree> m_tree;
    std::unique_ptr<NodeTreeOperator> m_treeOperator;
    QByteArray m_singleFile; // the name of the chosen item when it is no folder
    bool m_exists = false;
    std::atomic<int> m_allFileCount{0};
    std::atomic<int> m_eumeFileCount{0};
    std::atomic<bool> m_isStopScan{false};
    std::atomic<bool> m_running{false};
    bool m_isPauseScan = false;
};
