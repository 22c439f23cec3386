#pragma once

#include "RightView/CleanJunker/Tool/ApplicationJunkTarget.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFileDelegate.h"
#include "RightView/CleanJunker/Tool/JunkWalk.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

// The junk scanner: one scan walks the six junk categories in a fixed order (system junk,
// application junk, mail attachments, trash, developer junk, chat applications) and returns one
// tree of KwTreeNode per category, with sizes and first check states. While it runs it reports
// each visited path and each finished category to its delegate on the main thread; setBeStop cuts
// a scan short.
//
// A scan runs on the calling thread (the page uses a worker). One scan at a time: a second caller
// waits for the running scan to end. Reports are posted to the main queue without waiting for it,
// so some may still arrive after beginScan has returned.
class FastCleanScanFile : public JunkWalk
{
public:
    using ProgressSelector = void (FastCleanScanFileDelegate::*)(int index);
    using PathSelector = void (FastCleanScanFileDelegate::*)(const QString& path);

    // The process-wide scanner, made on first use from any thread and never released.
    static FastCleanScanFile* shareInstall();

    FastCleanScanFile();
    ~FastCleanScanFile() override = default;

    // The receiver of the reports, not owned. A report reads it when it is delivered, so a report
    // still queued when the delegate is unset does nothing.
    FastCleanScanFileDelegate* delegate() const;
    void setDelegate(FastCleanScanFileDelegate* delegate);
    // The delegate's operation that hears the index of a finished category; nothing when unset.
    ProgressSelector progressSEL() const;
    void setProgressSEL(ProgressSelector selector);
    // The delegate's operation that hears a visited path; nothing when unset.
    PathSelector pathSEL() const;
    void setPathSEL(PathSelector selector);

    // Runs a whole scan and answers the six category nodes in index order. Never fails: what
    // cannot be read is absent from the trees. A stop request made before the call has no effect.
    KwTreeNode::NodeList beginScan();

    // The categories' titles, descriptions and image names, in index order.
    static QStringList getName();
    static QStringList subName();
    static QStringList getIcon();

    // The title of a root node: the path's last component.
    static QString displayNameForPath(const QString& path);

    // Builds category 0, 2, 3 or 4 under categoryNode from its root paths: repeated roots once,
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

    // Recomputes the states of all nodes below node from their children, bottom up; node itself
    // keeps its state.
    static void updateNodeStates(KwTreeNode* node);
    // A node with children: 1 when all of them are selected, 0 when none is, else 2 (a partly
    // selected child counts as not selected). A node without children keeps its state.
    static void updateParentStateForNode(KwTreeNode* node);

    // The folders of the chat-application table under home, "~" expanded. They belong to the
    // chat-application category alone.
    static QStringList chatApplicationPaths(const QString& home);

protected:
    void reportVisitedPath(const QString& path) override;

private:
    struct Reports;
    struct ApplicationGroups;

    KwTreeNode* applicationNodeFor(const ApplicationJunkTarget& target, qint32 state, bool running,
                                   KwTreeNode* categoryNode, ApplicationGroups& groups);
    KwTreeNode* leftoverTypeNodeFor(const ApplicationJunkTarget& target, qint32 state, bool running,
                                    KwTreeNode* categoryNode, ApplicationGroups& groups);
    void postProgress(int index);

    std::mutex m_scanMutex; // one scan at a time
    std::shared_ptr<Reports> m_reports;
};
