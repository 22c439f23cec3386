#pragma once

#include "RightView/CleanJunker/Tool/ApplicationJunkTarget.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "RightView/CleanJunker/Tool/JunkWalk.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

struct AppServices;
class FullDiskAccessAuthorizer;

// The junk scanner: one scan walks the six junk categories of JunkCategory in their order and
// returns one tree of KwTreeNode per category, with sizes and first check states. While it runs it
// tells the caller's sink each visited path and each finished category, on the scanning thread;
// setBeStop cuts a scan short.
//
// A scan runs on the calling thread (the page uses a worker) and dispatches nothing. One scan at a
// time: a second caller waits for the running scan to end. A caller that wants the reports on the
// main thread wraps its sink with onMainThread.
class FastCleanScanFile : public JunkWalk
{
public:
    // What the scanner works with. None is owned; all must outlive the scanner.
    struct Services {
        // Decides whether the guarded folders (mail, browser data) are read at all.
        FullDiskAccessAuthorizer* fullDiskAccess = nullptr;
        // What the walks and the junk rules read the machine through.
        FindJunkerPath::Services paths;

        // The program's own, from its services.
        static Services from(const AppServices& app);
    };

    // Where one scan's reports go, on the scanning thread, in the order they were made: all paths
    // of a category before the category. Either may be empty. The sink belongs to the scan
    // it was given to, so callers of one scanner never hear each other's scans; a caller that may
    // be gone before the last report must guard its functions itself (LifeToken::ifAlive).
    struct Sink {
        // A category is complete: its id, 0 to 5 (also for a category a stop left empty).
        std::function<void(int category)> categoryFinished;
        // A path the scan has just visited.
        std::function<void(const QString& path)> pathVisited;
    };

    struct Result {
        KwTreeNode::NodeList categories; // the six category nodes, in JunkCategory order
    };

    // sink, with its reports handed to the main thread in batches (every 50 ms at most, and at once
    // with each finished category), in the order they were made, without the scan waiting for the
    // main thread; some may arrive after beginScan has returned. The scan thread hands its paths
    // over a few hundred at a time (at least every 10 ms while they come, and all of them with the
    // category they belong to). What the page gives its scans.
    static Sink onMainThread(Sink sink);

    explicit FastCleanScanFile(Services services);
    ~FastCleanScanFile() override = default;

    // Runs a whole scan, reporting to sink. Never fails: what cannot be read is absent from the
    // trees. A stop request made before the call has no effect.
    Result beginScan(Sink sink = {});

    // The title of a root node: the path's last component.
    static QString displayNameForPath(const QString& path);

    // Builds a category whose roots come from FindJunkerPath's tables (JunkCategory::FolderTable or
    // TrashFolders: 0, 2, 3 or 4) under categoryNode from its root paths: repeated roots once,
    // shortest first, a root inside a folder root already scanned skipped; one node per root with
    // something to show. Answers the bytes added.
    quint64 scanCategoryRoots(int category, const QStringList& roots, KwTreeNode* categoryNode);

    // ---- the application-junk category ----

    // Turns the application-junk targets into the category's tree under node: one group per
    // application, with the leftovers of removed applications in a section of their own. Answers
    // the bytes added.
    quint64 scanApplicationTargets(const ApplicationJunkTargets& targets, KwTreeNode* node);

    // ---- the chat-application category ----

    // Builds the chat-application category under node from the chat-application table: one node
    // per application with data on disk. Answers the bytes added. Not cut short by a stop request.
    quint64 scanSocialTools(KwTreeNode* node);

    // Files the "Image", "Video" and "Audio" folders of the chat folders found below folder.
    void scanWeChatMediaPaths(const QString& folder, KwTreeNode* photoNode, KwTreeNode* videoNode,
                              KwTreeNode* audioNode, quint64* totalSize);
    // Files the "Image", "Video" and "Audio" folders of one chat folder.
    void scanWeChatChatDirectory(const QString& folder, KwTreeNode* photoNode, KwTreeNode* videoNode,
                                 KwTreeNode* audioNode, quint64* totalSize);
    // Files the cache and data folders of each account in the data folder.
    void scanQQMediaPaths(const QString& folder, KwTreeNode* cacheNode, KwTreeNode* logsNode, KwTreeNode* videoNode,
                          KwTreeNode* fileNode, KwTreeNode* emojiNode, KwTreeNode* pttNode, KwTreeNode* picNode,
                          KwTreeNode* avatarNode, quint64* totalSize);
    // One leaf per entry of folder, in node's state, each sized with all it holds.
    void scanDirectoryContents(const QString& folder, KwTreeNode* node);

    // Recomputes the states of all nodes below node from their children, bottom up, by
    // ParentSelectState::partlyChildCountsAsUnselected; node itself keeps its state.
    static void updateNodeStates(KwTreeNode* node);

    // The folders of the chat-application table under home, "~" expanded. They belong to the
    // chat-application category alone.
    static QStringList chatApplicationPaths(const QString& home);

protected:
    void reportVisitedPath(const QString& path) override;

private:
    struct ApplicationGroups;

    KwTreeNode* applicationNodeFor(const ApplicationJunkTarget& target, qint32 state, bool running,
                                   KwTreeNode* categoryNode, ApplicationGroups& groups);
    KwTreeNode* leftoverTypeNodeFor(const ApplicationJunkTarget& target, qint32 state, bool running,
                                    KwTreeNode* categoryNode, ApplicationGroups& groups);
    void postProgress(int category);

    const Services m_services;
    // What the walks and rules read the machine through: the services' own, but during a scan with
    // the running applications as they were when the scan began (one look at the processes for all
    // categories).
    FindJunkerPath::Services m_paths;
    std::mutex m_scanMutex; // one scan at a time
    // The running scan's reports; none outside a scan, when visited paths go nowhere.
    Sink m_sink; // the running scan's
};
