/*
 * Presents the tree a DuplicateResult currently shows as a two-level Qt item model, with groups as
 * top rows and files beneath them. Each index carries a raw pointer to its tree node, so data()
 * reads straight from the node and nothing is cached here. Row numbers are looked up in the tree
 * whenever an index or a parent is built. Because the pointers are not owned, reload() has to
 * follow a change of the result before views use their old indexes again.
 */
#include "RightView/Duplicate/DuplicateOutlineModel.h"

#include "Public/PathToolTip.h"
#include "Public/CommUti.h"
#include "Public/TemplateImage.h"
#include "Public/UninstallIcon.h"
#include "RightView/Duplicate/Tool/DuplicateResult.h"

#include <QFileInfo>
#include <QLocale>
#include <QSize>

DuplicateOutlineModel::DuplicateOutlineModel(DuplicateResult* result, QObject* parent)
    : QAbstractItemModel(parent), m_result(result)
{
}

// A full reset makes attached views drop their indexes, whose node pointers may no longer match
// the tree. A tree view also forgets which rows were expanded, so the caller has to expand again.
void DuplicateOutlineModel::reload()
{
    beginResetModel();
    endResetModel();
}

const TreeNode* DuplicateOutlineModel::rootNode() const { return m_result ? m_result->treeData() : nullptr; }

SimpleTreeNode* DuplicateOutlineModel::nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<SimpleTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex DuplicateOutlineModel::indexOf(const TreeNode* node, int column) const
{
    // The root has no row of its own; Qt stands for it with the invalid index.
    if (!node || node == rootNode())
        return QModelIndex();
    const TreeNode* parent = node->nodeParent();
    // A group names its category tree as parent; shown under the whole result it is a top row.
    const TreeNode* root = rootNode();
    if (!root)
        return QModelIndex();
    // The root is asked before the node's own parent, because a group shown under the whole result
    // still names its category tree as parent. Asking that parent first would give the row within
    // the category, not the row shown.
    qint32 row = root->indexOfChild(node);
    if (row >= 0)
        return createIndex(row, column, const_cast<TreeNode*>(node));
    if (!parent)
        return QModelIndex();
    row = parent->indexOfChild(node);
    return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<TreeNode*>(node));
}

QString DuplicateOutlineModel::columnIdentifier(int column)
{
    switch (column) {
    case Checkbox:
        return QStringLiteral("Checkbox");
    case NameColumn:
        return QStringLiteral("NameColumn");
    case AllSelectNum:
        return QStringLiteral("allSelectNum");
    case FileSize:
        return QStringLiteral("FileSize");
    case ModifyDate:
        return QStringLiteral("ModifyDate");
    }
    return QString();
}

// A path takes precedence over the type, and only without one does the type decide.
QIcon DuplicateOutlineModel::iconFor(const NodeIcon& icon)
{
    if (!icon.path.isEmpty())
        return UninstallIcon::forName(icon.path, QFileInfo(icon.path).isDir());
    if (icon.type.compare(QLatin1String("APP"), Qt::CaseInsensitive) == 0)
        return UninstallIcon::applicationIcon();
    // Builds a placeholder file name so the icon is chosen by extension: type "pdf" is looked up
    // as "x.pdf".
    return UninstallIcon::forName(QStringLiteral("x.") + icon.type, false);
}

QModelIndex DuplicateOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    const TreeNode* node = parent.isValid() ? nodeOf(parent) : rootNode();
    if (!node || row < 0 || row >= node->numberOfChildren() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column, node->childAtIndex(row).get());
}

// Must agree with index(): whatever sits directly under the shown root is a top row, whatever
// parent the node itself names. Otherwise the node's parent has to be a child of the root, so
// deeper levels would not resolve.
QModelIndex DuplicateOutlineModel::parent(const QModelIndex& child) const
{
    const SimpleTreeNode* node = nodeOf(child);
    const TreeNode* root = rootNode();
    if (!node || !root || root->indexOfChild(node) >= 0)
        return QModelIndex();
    const TreeNode* group = node->nodeParent();
    if (!group)
        return QModelIndex();
    const qint32 row = root->indexOfChild(group);
    // Parents are given in column 0, the column in which rowCount() reports children.
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TreeNode*>(group));
}

int DuplicateOutlineModel::rowCount(const QModelIndex& parent) const
{
    // By Qt convention only the first column has children; without this a group would repeat its
    // files under every column.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TreeNode* node = parent.isValid() ? nodeOf(parent) : rootNode();
    return node ? node->numberOfChildren() : 0;
}

int DuplicateOutlineModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant DuplicateOutlineModel::data(const QModelIndex& index, int role) const
{
    SimpleTreeNode* node = nodeOf(index);
    if (!node)
        return {};
    const SimpleNodeData& data = node->data();
    switch (index.column()) {
    case Checkbox:
        if (role == Qt::DecorationRole)
            return imageNamed(m_result->checkImage(node));
        return {};
    case NameColumn:
        if (role == Qt::DisplayRole)
            return data.name;
        if (role == Qt::ToolTipRole)
            return pathToolTip(data.name);
        if (role == Qt::DecorationRole)
            return iconFor(data.iconRep).pixmap(QSize(30, 30));
        return {};
    case AllSelectNum:
        // Files have no counter, so their cell in this column stays blank.
        if (role == Qt::DisplayRole && data.isGroup())
            return data.showSelectNumStr;
        return {};
    case FileSize:
        if (role == Qt::DisplayRole)
            return CommUti::convertVolSpace(data.fileSize);
        return {};
    case ModifyDate:
        // Groups carry no date, and a file whose date could not be read shows an empty cell.
        if (role == Qt::DisplayRole && data.isLeaf && data.ModificationDate.isValid())
            return QLocale().toString(data.ModificationDate, QLocale::ShortFormat);
        return {};
    }
    return {};
}

QVariant DuplicateOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("名称");
    case AllSelectNum:
        return QStringLiteral("选择");
    case FileSize:
        return QStringLiteral("大小");
    case ModifyDate:
        return QStringLiteral("修改日期");
    }
    return QString();
}
