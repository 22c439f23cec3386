#pragma once

#include "RightView/LagFiles/Tool/FileNodeTree.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <memory>

// The large-file outline over the published size tree: the top-level list at the root, each
// folder's children below it. Columns, by identifier: "CheckBox" (its image as the decoration; none
// for a system path), "Name" (icon and name; a kept item is marked with why), "Size", "Path",
// "OpenFinder" and "Pareview" (their images; a folder has no preview).
//
// publish() hands the scan's new nodes and sizes to the outline as a layout change: every shown
// row keeps its node, so expanded folders stay expanded and the selection follows its row.
class LagFileOutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Size, Path, OpenFinder, Pareview, ColumnCount };
    static constexpr int kRowHeight = 50;

    explicit LagFileOutlineModel(QObject* parent = nullptr);

    // The tree shown (none: an empty outline).
    void setTree(std::shared_ptr<FileNodeTree> tree);
    std::shared_ptr<FileNodeTree> tree() const { return m_tree; }
    // Publishes the tree's new nodes and sizes; answers whether anything changed.
    bool publish();
    // Takes a shown node out of the tree, telling the views.
    void removeNode(const FileNodePtr& node);
    // Replaces a shown folder's content with another tree's (FileNodeTree::replaceContent), telling
    // the views: its old rows go, the new ones come with the publish that follows.
    void replaceContent(const FileNodePtr& folder, FileNodeTree& content);
    // The states or marks of shown rows changed.
    void refreshRows();

    static FileNode* nodeOf(const QModelIndex& index);
    FileNodePtr sharedNodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const FileNode* node, int column = 0) const;
    static QString columnIdentifier(int column);
    // The colour of a size: black below 1 MiB, green below 1 GiB, orange below 1 TiB, then red.
    static QColor getFileColor(quint64 size);
    // Whether a row may be expanded: it has children, and it is no ".app" or ".framework" bundle.
    static bool isExpandable(const FileNode& node);
    // The check box image of a node ("" for a system path).
    static QString checkImage(const FileNode& node);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const FileNode* rootNode() const;

    std::shared_ptr<FileNodeTree> m_tree;
};
