#pragma once

#include "Platform/FolderWalk.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"
#include "RightView/CleanJunker/Tool/TakenPaths.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>

// The walks of a junk scan that turn one root folder into a subtree of KwTreeNode with sizes: the
// depth-limited folder walk (system junk, mail attachments, developer junk and the folder targets
// of application junk), the flat walk of a trash folder, and the two size measures with their
// texts. The junk scanner is one of these; it sets the mode fields below and hears the visited
// paths through reportVisitedPath.
//
// Everything runs on the scan thread, except setBeStop, which any thread may call.
class JunkWalk
{
public:
    JunkWalk() = default;
    virtual ~JunkWalk() = default;
    JunkWalk(const JunkWalk&) = delete;
    JunkWalk& operator=(const JunkWalk&) = delete;

    // Path fragments of chat-application containers, whose data only the chat category shows.
    // A path holds one when the fragment occurs anywhere in it (plain, case-sensitive).
    static const QStringList& chatContainerTexts();
    static bool containsChatContainerText(const QString& path);

    // Stop request: each walk and the trash measure stop before their next entry once it is set.
    bool beStop() const { return m_beStop.load(std::memory_order_relaxed); }
    void setBeStop(bool stop) { m_beStop.store(stop, std::memory_order_relaxed); }

    // Paths of the leftovers of removed applications: outside the application-junk category, the
    // folder walk never enters them, so they show in that category only.
    const QSet<QString>& residualRoots() const { return m_residualRoots; }
    void setResidualRoots(QSet<QString> roots) { m_residualRoots = std::move(roots); }

    // Set while the application-junk category is built.
    bool scanningApplicationTargets() const { return m_scanningApplicationTargets; }
    void setScanningApplicationTargets(bool on) { m_scanningApplicationTargets = on; }

    // Set while a leftover is measured: sizes are then allocated sizes with leftover texts.
    bool measuringAllocatedSize() const { return m_measuringAllocatedSize; }
    void setMeasuringAllocatedSize(bool on) { m_measuringAllocatedSize = on; }

    // What one folder walk of a category does with the paths the category's walks have met: a path
    // met once is neither measured nor shown again in the category. Only what another walk can meet
    // matters: the walk notes in `seen` the paths that lie in keepBelow (the folders of the
    // category's later walks), or all of them with keepEverywhere, and asks `seen` for the paths that
    // lead to askBelow (paths met before the walks began), or for all of them with askEverywhere (an
    // earlier walk may have met any). A walk of a folder that lies apart from the others needs none
    // of it, and no set of its paths is made. CategoryWalks works out what each walk needs.
    struct SharedPaths {
        QSet<QString>* seen = nullptr;
        QStringList keepBelow; // folders as path prefixes, each ending with "/"
        QStringList askBelow;  // paths
        bool keepEverywhere = false;
        bool askEverywhere = false;

        // Notes and asks for every path (a walk given a plain set).
        static SharedPaths everything(QSet<QString>& seen);
    };
    // The start of the paths a walk of folder makes: folder and "/", unless it ends with one.
    static QString entryPrefix(const QString& folder);

    // Walks folder into node: files become leaves, folders become nodes when something below them
    // is shown, down to maxDepth levels below depth. Skips "._" names, excludedNames, symbolic
    // links, packages, chat-application data and every path already in seenPaths (which takes in
    // each path it meets); appends the path of each entry it takes in to categoryChildren; new
    // nodes start in defaultState. Answers the bytes of the files added.
    quint64 recursiveScanDir(const QString& folder, KwTreeNode* node, QSet<QString>& seenPaths,
                             const QSet<QString>& excludedNames, qint32 defaultState, TakenPaths& categoryChildren,
                             qint32 depth, qint32 maxDepth);
    quint64 recursiveScanDir(const QString& folder, KwTreeNode* node, QSet<QString>& seenPaths,
                             const QSet<QString>& excludedNames, qint32 defaultState, QStringList& categoryChildren,
                             qint32 depth, qint32 maxDepth);
    // The same, with the category's seen paths noted and asked for as shared says.
    quint64 recursiveScanDir(const QString& folder, KwTreeNode* node, const SharedPaths& shared,
                             const QSet<QString>& excludedNames, qint32 defaultState, TakenPaths& categoryChildren,
                             qint32 depth, qint32 maxDepth);

    // recursiveScanDir for a folder whose paths no other walk of the category can meet (no other
    // root of the category lies inside it or holds it). Each path then comes up once, so none is
    // recorded as seen: a walk of a large folder needs no set of all its paths.
    quint64 recursiveScanUnsharedDir(const QString& folder, KwTreeNode* node, const QSet<QString>& excludedNames,
                                     qint32 defaultState, QStringList& categoryChildren, qint32 depth,
                                     qint32 maxDepth);

    // One unselected leaf per item of the trash folder (".DS_Store" aside), sized with everything
    // in it. Answers the bytes of the items added. A trash folder that cannot be listed is logged.
    quint64 scanTrashDirectory(const QString& trashPath, KwTreeNode* node, QSet<QString>& seenPaths,
                               TakenPaths& categoryChildren);
    quint64 scanTrashDirectory(const QString& trashPath, KwTreeNode* node, QSet<QString>& seenPaths,
                               QStringList& categoryChildren);

    // The logical bytes of everything in a trash item; symbolic links count with their own size.
    // Partial when a stop arrives during the measure.
    quint64 trashItemSizeAtPath(const QString& path);

    // The size of a file by the current measure: allocated while measuringAllocatedSize is set,
    // else logical.
    quint64 displaySizeAtPath(const QString& path);

protected:
    // A path the folder walk visited; the scanner passes it on to the page.
    virtual void reportVisitedPath(const QString& path);

private:
    struct WalkRules;
    // How far the seen paths reach into a folder: not at all, into some of the folders below it (to
    // be told folder by folder), or into all of it.
    enum class Reach : quint8 { None, Below, All };
    struct SeenReach {
        Reach keep = Reach::None;
        Reach ask = Reach::None;
    };
    quint64 walk(const QString& folder, KwTreeNode* node, WalkRules& rules, qint32 depth);
    // The folder name of parent (nullptr: name is a path), whose path is folder and whose entry in
    // the category's paths is folderEntry. namesInParent: node stands for folder, so the nodes made
    // keep their names only. parentMountId: the mount of the folder above (0: none known); another
    // mount is not entered. above: how far the seen paths reach into the folder above. level: the
    // folder's level below the walk's first.
    quint64 scanFolder(const FolderWalk* parent, const QByteArray& name, const QString& folder,
                       TakenPaths::Index folderEntry, bool namesInParent, KwTreeNode* node, WalkRules& rules,
                       qint32 depth, size_t level, bool linkAndPackageTested, quint64 parentMountId,
                       SeenReach above);
    // How far the seen paths reach into the folder whose entries' paths begin with entryPrefix.
    static SeenReach seenReach(const SharedPaths& shared, SeenReach above, const QString& entryPrefix);
    quint64 measuredSize(const FolderWalk::EntryStatus& status) const;
    // The size-text style of the nodes the walks make now.
    KwTreeNode::SizeStyle sizeStyle() const;

    std::atomic<bool> m_beStop{false};
    QSet<QString> m_residualRoots;
    bool m_scanningApplicationTargets = false;
    bool m_measuringAllocatedSize = false;
};
