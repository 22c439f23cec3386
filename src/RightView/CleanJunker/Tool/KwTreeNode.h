#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

// One node of a junk scan's result trees: a category, a scanned root, an application group, a
// folder or a file that a clean deletes.
//
// A node owns its children (and through them its whole subtree); the parent link is a plain
// back reference, so releasing a category node releases its tree. The node does no locking: the
// scan fills a tree on one thread, and the page owns it afterwards.
class KwTreeNode
{
public:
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
    ~KwTreeNode() = default;
    KwTreeNode(const KwTreeNode&) = delete;
    KwTreeNode& operator=(const KwTreeNode&) = delete;

    const Image& image() const { return m_image; }
    void setImage(Image image) { m_image = std::move(image); }

    // The size as display text, made once from nodeSize by whoever filled the node.
    const QString& size() const { return m_size; }
    void setSize(const QString& size) { m_size = size; }

    // The file or folder the node stands for; "" for category, group and section nodes.
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // 0 not selected, 1 selected, 2 partly selected. A new node starts selected.
    qint32 selectState() const { return m_selectState; }
    void setSelectState(qint32 state) { m_selectState = state; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    const QString& subTitle() const { return m_subTitle; }
    void setSubTitle(const QString& subTitle) { m_subTitle = subTitle; }

    // On a category node, the paths the scan of that category took in; empty elsewhere.
    QStringList& children() { return m_children; }
    const QStringList& children() const { return m_children; }
    void setChildren(QStringList children) { m_children = std::move(children); }

    // The child nodes in display order; a node without any is a leaf.
    NodeList& detailChildren() { return m_detailChildren; }
    const NodeList& detailChildren() const { return m_detailChildren; }
    // Takes the nodes over and makes this node their parent.
    void setDetailChildren(NodeList children);
    // Appends a child and makes this node its parent; answers the child.
    KwTreeNode* appendChild(std::unique_ptr<KwTreeNode> child);
    // Takes a direct child out of the list (it then has no parent); nullptr when it is no child.
    std::unique_ptr<KwTreeNode> removeChild(KwTreeNode* child);

    // Tags (the product's detailChildrenDic): absent unless set.
    ResidualRole residualRole() const { return m_residualRole; }
    void setResidualRole(ResidualRole role) { m_residualRole = role; }
    // "running": the application the node groups is running.
    bool running() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    KwTreeNode* parentNode() const { return m_parentNode; }
    void setParentNode(KwTreeNode* parent) { m_parentNode = parent; }

    // Bytes of what the node stands for; for an inner node, the sum the scan computed.
    qint64 nodeSize() const { return m_nodeSize; }
    void setNodeSize(qint64 size) { m_nodeSize = size; }

private:
    // Kept small: a scan can make a node for every file under a developer folder.
    Image m_image;
    QString m_size;
    QString m_path;
    QString m_title;
    QString m_subTitle;
    QStringList m_children;
    NodeList m_detailChildren;
    KwTreeNode* m_parentNode = nullptr;
    qint64 m_nodeSize = 0;
    qint32 m_selectState = 1;
    ResidualRole m_residualRole = ResidualRole::None;
    bool m_running = false;
};
