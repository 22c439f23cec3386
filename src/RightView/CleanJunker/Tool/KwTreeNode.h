#pragma once

#include "Platform/ItemIdentity.h"
#include "RightView/CleanJunker/Tool/TakenPaths.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <vector>

// One node of a junk scan's result trees: a category, a scanned root, an application group, a
// folder or a file that a clean deletes.
//
// A node owns its children (and through them its whole subtree); the parent link is a plain
// back reference, so releasing a category node releases its tree. The node does no locking: the
// scan fills a tree on one thread, and the page owns it afterwards.
//
// A node a folder walk makes keeps only its name in its parent's folder, as the folder listed it;
// its path is its parent's path and that name, built when asked. Such a node that leaves its
// parent (removeChild, or given to another parent) keeps the path it had.
//
// Nodes live in KwTreeNodeBlocks: a scan makes one for every file it shows.
class KwTreeNode final
{
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* node);

    // The icon beside the title. Icons are images, which exist only on the main thread, while trees
    // are built on the scan thread: the node keeps what to show and the page makes the image.
    struct Image {
        enum class Kind : quint8 {
            None,          // no icon
            WorkspaceIcon, // the desktop's icon of the file or folder at `name`
            SystemImage,   // a named image of the platform ("Folder", "Caution", ...)
            Resource,      // an image of the application's resources, e.g. "icon_system@2x.png"
        };
        Kind kind = Kind::None;
        QString name;

        static Image workspaceIcon(const QString& path) { return {Kind::WorkspaceIcon, path}; }
        static Image systemImage(const QString& imageName) { return {Kind::SystemImage, imageName}; }
        static Image resource(const QString& imageName) { return {Kind::Resource, imageName}; }
        bool operator==(const Image&) const = default;
    };

    // The tag "residualRole": which part of the leftovers of removed applications the node groups.
    enum class ResidualRole : quint8 {
        None,    // no tag
        Section, // "section": the section of all leftovers
        App,     // "app": the leftovers of one removed application
        Type,    // "type": one kind of leftover of one removed application
    };

    using NodeList = std::vector<std::unique_ptr<KwTreeNode>>;

    KwTreeNode() = default;
    ~KwTreeNode();
    KwTreeNode(const KwTreeNode&) = delete;
    KwTreeNode& operator=(const KwTreeNode&) = delete;

    // The icon: made when asked, as most nodes show the workspace icon of their own path.
    Image image() const;
    void setImage(Image image);

    // How a size text made from nodeSize is written: 1024-based (CommUti::convertVolSpace) or in
    // the leftover style (CommUti::convertLeftoverSpace).
    enum class SizeStyle : quint8 { Volume, Leftover };

    // The size as display text. Either a text given with setSize, or the text of nodeSize in a
    // style given with setSizeFromNodeSize; the latter is written when asked, which spares every
    // node of a large scan a string of its own. Either way the text is the one of the moment it
    // was set: a later setNodeSize does not change it.
    QString size() const;
    void setSize(const QString& size);
    void setSizeFromNodeSize(SizeStyle style);

    // The file or folder the node stands for; "" for category, group and section nodes.
    QString path() const;
    void setPath(const QString& path);
    // Whether the node stands for a file or folder (path() is not empty), without building the path.
    bool hasPath() const;
    // Appends path() to out, or pathBytes(), without a string of their own.
    void appendPath(QString& out) const;
    void appendPathBytes(QByteArray& out) const;

    // Makes the node the entry name (its bytes as the folder lists them, at most 255) of the folder
    // its parent stands for, with that name as its title and the workspace icon of its path: the
    // path is the parent's path, "/" and the name read as the file-name encoding reads it, its
    // bytes the parent's bytes, "/" and the name. The parent must be set first.
    void setNameInParentFolder(const char* name, qsizetype size);
    // The name given with setNameInParentFolder, while the node is that entry of its parent's
    // folder; empty otherwise.
    QByteArray nameInParentFolder() const { return nameInParentFolderView().toByteArray(); }
    // The same without a copy, valid while the node keeps that name.
    QByteArrayView nameInParentFolderView() const;

    // 0 not selected, 1 selected, 2 partly selected. A new node starts selected.
    qint32 selectState() const { return m_selectState; }
    void setSelectState(qint32 state) { m_selectState = state; }

    // A title that is the last component of the path is not stored but read from the path.
    QString title() const;
    void setTitle(const QString& title);

    QString subTitle() const { return m_extras ? m_extras->subTitle : QString(); }
    void setSubTitle(const QString& subTitle);

    // On a category node, the paths the scan of that category took in; empty elsewhere. Built when
    // asked from takenPaths, where the scan appends them.
    QStringList children() const;
    void setChildren(const QStringList& children);
    TakenPaths& takenPaths() { return extras().children; }
    const TakenPaths& takenPaths() const;

    // The child nodes in display order; a node without any is a leaf.
    NodeList& detailChildren() { return m_detailChildren; }
    const NodeList& detailChildren() const { return m_detailChildren; }
    // Takes the nodes over and makes this node their parent.
    void setDetailChildren(NodeList children);
    // Appends a child and makes this node its parent; answers the child.
    KwTreeNode* appendChild(std::unique_ptr<KwTreeNode> child);
    // Takes a direct child out of the list (it then has no parent); nullptr when it is no child.
    std::unique_ptr<KwTreeNode> removeChild(KwTreeNode* child);

    // The path as the file system spells it: the bytes the scan read, which differ from the text
    // only when a name on the path is not valid UTF-8 (the text then shows it with replacement
    // characters and names nothing).
    QByteArray pathBytes() const;
    void setPathBytes(const QByteArray& bytes);
    // Whether the path's bytes differ from its text's encoding (a name on it is not valid UTF-8).
    bool hasOwnPathBytes() const;

    // The entry the scan found at the path (unknown on nodes the scan did not find on disk); a
    // clean removes it only while it is still that entry.
    ItemIdentity identity() const;
    void setIdentity(const ItemIdentity& identity);

    // Tags kept beside the node's fields: absent unless set.
    ResidualRole residualRole() const { return m_residualRole; }
    void setResidualRole(ResidualRole role) { m_residualRole = role; }
    // "running": the application the node groups is running.
    bool running() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    KwTreeNode* parentNode() const { return m_parentNode; }
    void setParentNode(KwTreeNode* parent);

    // Bytes of what the node stands for; for an inner node, the sum the scan computed.
    qint64 nodeSize() const { return m_nodeSize; }
    void setNodeSize(qint64 size);

private:
    // The nodes named in their parent's folder from this one up (at most MaxNamedDepth), into chain;
    // *start is the node above them whose path the names follow (or nullptr). Answers their count.
    static constexpr int MaxNamedDepth = 256;
    int namedChain(const KwTreeNode** chain, const KwTreeNode** start) const;
    // What only some nodes need (category, group and section nodes, titles that are not the name
    // of the path, explicit size texts), kept apart so that the many file nodes of a scan go
    // without it.
    struct Extras {
        QString title;
        QString subTitle;
        QString imageName;
        QString sizeText;
        TakenPaths children;
        QString path;         // a path given whole
        QByteArray pathBytes; // set only when the path's bytes are not its text's encoding
    };
    enum class SizeSource : quint8 { Text, VolumeOfNodeSize, LeftoverOfNodeSize };
    // Where the path comes from: none, given whole (in the extras), or the name in the parent's
    // folder.
    enum class PathSource : quint8 { None, Whole, NameInParent };
    // Names up to this size are kept in the node itself, longer ones in a block of their own.
    static constexpr int InlineName = 24;

    Extras& extras();
    // Stores what is now read from the path or from nodeSize, before either changes.
    void keepDerivedTitleAndImage();
    void keepDerivedSizeText();
    const char* nameData() const { return m_nameOnHeap ? m_heapName : m_inlineName; }
    void releaseName();
    // Turns a name in the parent's folder into the whole path it stands for now, before the node
    // leaves that parent.
    void keepWholePath();

    // Kept small: a scan makes a node for every file and folder it shows.
    NodeList m_detailChildren;
    std::unique_ptr<Extras> m_extras;
    KwTreeNode* m_parentNode = nullptr;
    qint64 m_nodeSize = 0;
    // The identity, stored narrow: a mount id fits in 32 bits, the kind in the mode's type bits.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    union {
        char m_inlineName[InlineName] = {};
        char* m_heapName;
    };
    quint32 m_mountId = 0;
    qint32 m_selectState = 1;
    quint8 m_nameSize = 0;
    PathSource m_pathSource = PathSource::None;
    ResidualRole m_residualRole = ResidualRole::None;
    Image::Kind m_imageKind = Image::Kind::None;
    SizeSource m_sizeSource = SizeSource::Text;
    bool m_running : 1 = false;
    bool m_titleFromPath : 1 = false;
    bool m_imageFromPath : 1 = false;
    bool m_nameOnHeap : 1 = false;
    bool m_nameDecodesLossily : 1 = false; // the name's text cannot spell its bytes again
    quint8 m_typeBits : 4 = 0; // S_IFMT >> 12
};
