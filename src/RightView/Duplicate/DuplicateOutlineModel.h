#pragma once

#include <QAbstractItemModel>
#include <QIcon>

class DuplicateResult;
class SimpleTreeNode;
class TreeNode;
struct NodeIcon;

// The duplicate result outline over the shown tree of a DuplicateResult: groups with their files
// below them. Columns: the check box (its image as the decoration), icon and name, the group's
// counter, the size text and a file's date. It edits nothing itself; the screen changes the result
// and reloads.
class DuplicateOutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { Checkbox, NameColumn, AllSelectNum, FileSize, ModifyDate, ColumnCount };
    static constexpr int kRowHeight = 50;

    explicit DuplicateOutlineModel(DuplicateResult* result, QObject* parent = nullptr);

    // Everything shown may have changed.
    void reload();
    // The node of an index (null for the root), and the index of a node.
    static SimpleTreeNode* nodeOf(const QModelIndex& index);
    QModelIndex indexOf(const TreeNode* node, int column = 0) const;
    // The identifier of a column ("Checkbox", "NameColumn", "allSelectNum", "FileSize", "ModifyDate").
    static QString columnIdentifier(int column);

    // The icon of a node: the file's own, or its type's (the generic application icon for "APP").
    static QIcon iconFor(const NodeIcon& icon);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TreeNode* rootNode() const;

    DuplicateResult* m_result;
};
