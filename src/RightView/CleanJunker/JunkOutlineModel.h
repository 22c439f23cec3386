#pragma once

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QAbstractItemModel>
#include <QHash>

class FileOperations;

// The detail outline of one junk category: a line per node below the category root, with its
// name, check box, size and open button. The model only reads the tree, which the page owns and
// changes; after a change the page calls reload(). Main thread only.
//
// In the application-junk category a node without a leftover role unfolds only when it is a
// direct child of the category root; nodes with a role unfold at any depth. Deeper nodes are still
// in the tree (a check box reaches them), they are just not shown.
class JunkOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Columns, in order; their identifiers are "Name", "CheckBox", "Size", "Open". The header shows
    // "名称" and "大小" over the name and size columns and nothing over the other two.
    enum Column { NameColumn = 0, CheckBoxColumn, SizeColumn, OpenColumn };

    enum Role {
        // CheckBoxColumn: the name of the check-box image ("checkbox-checked", "checkbox-halfchecked",
        // "checkbox-unsel").
        CheckImageNameRole = Qt::UserRole + 1,
        // OpenColumn: "ic_open" when the line's item exists, else " " (a blank image).
        OpenImageNameRole = Qt::UserRole + 2,
        // headerData: the column's identifier.
        ColumnIdentifierRole = Qt::UserRole + 3,
    };

    // Looks at whether a line's item is there through files.
    explicit JunkOutlineModel(FileOperations& files, QObject* parent = nullptr);

    // Shows the tree below root (the root itself is not a line); applicationJunk selects the rules of
    // the application-junk category. Resets the model; nullptr empties it. The tree must outlive its
    // use here (call setCategory(nullptr, false) before releasing it).
    void setCategory(KwTreeNode* root, bool applicationJunk);
    KwTreeNode* category() const { return m_root; }
    bool applicationJunk() const { return m_applicationJunk; }

    // The node of a line; nullptr for an invalid index.
    KwTreeNode* nodeForIndex(const QModelIndex& index) const;
    // The line of node in column; invalid for the root, for a node outside the category and for a
    // node that is not shown because an ancestor does not unfold.
    QModelIndex indexForNode(const KwTreeNode* node, int column = 0) const;

    // The tree's states, sizes or order changed: the views read everything again.
    void reload();

    // Whether node unfolds in the outline of the category root: it has children and, in the
    // application-junk category, it is a direct child of the root or carries a leftover role. The root
    // itself unfolds whenever it has children.
    static bool isExpandable(const KwTreeNode* node, const KwTreeNode* root, bool applicationJunk);
    // A line's height: 50 in the application-junk category, else 48 with a path and 40 without.
    static int rowHeight(const KwTreeNode* node, bool applicationJunk);

    // The column identifiers, by Column; the header answers them for ColumnIdentifierRole.
    static QString columnIdentifier(int column);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    // Per column, see the Column and Role comments; every column answers Qt::ToolTipRole (the path,
    // else the subtitle, through pathToolTip) and Qt::SizeHintRole (height rowHeight). Name: Qt::DisplayRole the title,
    // Qt::DecorationRole the node's image when it has children else the file icon of its path,
    // LagImageATextCell::SubtitleRole the second line, Qt::FontRole (application junk only) bold 13
    // without a path and regular 13 with one. CheckBox: Qt::DecorationRole the check-box image.
    // Size: Qt::DisplayRole the size text. Open: Qt::DecorationRole "ic_open" or nothing.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    FileOperations& m_files;
    // The node whose children an index's children are (the root for the invalid index).
    KwTreeNode* itemForParent(const QModelIndex& parent) const;
    // The position of node in its parent's children, remembered until the next reset.
    int rowOfNode(const KwTreeNode* node) const;
    QVariant nameData(const KwTreeNode* node, int role) const;
    // Whether something is at the node's path, remembered until the next reset.
    bool existsOnDisk(const KwTreeNode* node) const;

    KwTreeNode* m_root = nullptr;
    bool m_applicationJunk = false;
    mutable QHash<const KwTreeNode*, int> m_rows;
    mutable QHash<const KwTreeNode*, bool> m_onDisk;
};
