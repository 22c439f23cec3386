#pragma once

#include "Platform/FolderBatchReader.h"
#include "RightView/LagFiles/Tool/FileNodeTree.h"
#include "RightView/LagFiles/Tool/NodeTreeOperator.h"
#include "RightView/LagFiles/Tool/SystemFolder.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct AppServices;
class Progress;

// One scan of the large-file finder: lists the chosen folder's top-level entries and walks each
// top-level folder with a NodeTreeOperator into a FileNodeTree the page publishes from. The chosen
// path is brought to its real form first (links and "." or ".." resolved), so every path of the
// tree is the entry's own: "/" scanned gives "/usr", and nothing is reached through a link. Progress
// counts finished top-level entries.
//
// The scan is synchronous: run walks on the calling thread (the page's worker) and never dispatches
// anything. Its tree, counters and progress may be read from any thread while it runs.
class EumeRoot
{
public:
    struct Services {
        FolderBatchReader* reader = nullptr;
        // How many threads walk (0: as many as the machine has cores, up to MaxWalkers).
        int walkers = 0;
        // The system paths each scan's tree is made with (none by default); from reads the
        // resource "SystemFile.plist" and the home folder once.
        SystemFolder systemFolder = {};

        static constexpr int MaxWalkers = 4;
        static Services from(const AppServices& app);
        int walkerCount() const;
    };

    // Told on the running thread when the loop ran through every top-level entry (not when stopped).
    struct Sink {
        std::function<void()> endScan;
    };

    struct Result {
        bool stopped = false;
        int allFileCount = 0;
        int eumeFileCount = 0;
    };

    explicit EumeRoot(Services services);

    // Makes the tree for the folder (or file) at path; nothing is listed yet. Main thread, before run.
    void prepare(const QString& path);
    // The top-level scan of the prepared tree, on the calling thread: waits while pause is set
    // (before each top-level entry, and wherever the walk below it looks), and ends after the entry
    // it is on once stop is set.
    Result run(const std::atomic<bool>& stop, Progress& pause, const Sink& sink = {});

    std::shared_ptr<FileNodeTree> tree() const { return m_tree; }
    // The finished share of the top-level entries, 0 to 100; 0 while there are none.
    float getProgress() const;
    int allFileCount() const { return m_allFileCount.load(); }
    int eumeFileCount() const { return m_eumeFileCount.load(); }
    // Whether run is going on now.
    bool isRunning() const { return m_running.load(); }
    // Whether the stop flag was set when the last run ended.
    bool isStopScan() const { return m_stopped.load(); }

private:
    Services m_services;
    std::shared_ptr<FileNodeTree> m_tree;
    QByteArray m_singleFile; // the name of the chosen item when it is no folder
    bool m_exists = false;
    std::atomic<int> m_allFileCount{0};
    std::atomic<int> m_eumeFileCount{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopped{false};
};
