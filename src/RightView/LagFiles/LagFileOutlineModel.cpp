/*
 * Presents a FileNodeTree to Qt's views as an item model. Each index carries a raw FileNode
 * pointer and takes its row from the node's place among its holder's children, so an index is
 * usable only while its node lives. The scan root is never a row: it stands behind the invalid
 * index, and its children are the top level. Changes to the tree's structure go through setTree,
 * publish, removeNode and replaceContent, which pair them with the signals that keep the views in
 * step.
 */
#include "RightView/LagFiles/LagFileOutlineModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/CommUti.h"
#include "Public/TemplateImage.h"
#include "Public/UninstallIcon.h"

LagFileOutlineModel::LagFileOutlineModel(QObject* parent) : QAbstractItemModel(parent) {}

void LagFileOutlineModel::setTree(std::shared_ptr<FileNodeTree> tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    // Publishing inside the reset means the views find the rows in place when they read the model
    // again.
    if (m_tree)
        m_tree->publish();
    endResetModel();
}

const FileNode* LagFileOutlineModel::rootNode() const { return m_tree ? m_tree->root().get() : nullptr; }

bool LagFileOutlineModel::publish()
{
    if (!m_tree || !m_tree->hasUnpublished())
        return false;
    // Announced as a layout change and not as a reset, so views can keep their selection and
    // expanded folders through the persistent indexes remapped below.
    emit layoutAboutToBeChanged();
    // Taken after the signal, since listeners may create persistent indexes in answer to it, and
    // before publish() changes the rows.
    const QModelIndexList before = persistentIndexList();
    m_tree->publish();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // The node pointer identifies an item across the change, whatever its old row was. It is
        // read after publish(), so the nodes behind persistent indexes must outlive that call. A
        // node left without a row gets an invalid index, which keeps both lists the same length.
        const FileNode* node = nodeOf(index);
        after << (node && node->row() >= 0 ? createIndex(node->row(), index.column(), const_cast<FileNode*>(node))
                                           : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    return true;
}

void LagFileOutlineModel::removeNode(const FileNodePtr& node)
{
    // A negative row means the node has no place in the views, so there is no row to announce and
    // the node is left alone.
    if (!m_tree || !node || node->row() < 0)
        return;
    const FileNodePtr holder = node->holder();
    // A bundle's rows are never shown: its content leaves the tree without a row to remove.
    if (holder && !holder->isScanRoot() && !isExpandable(*holder)) {
        m_tree->removeNode(node);
        return;
    }
    // A top-level node hangs from the scan root, whose index is the invalid one.
    const QModelIndex parentIndex = holder && !holder->isScanRoot() ? indexOf(holder.get()) : QModelIndex();
    beginRemoveRows(parentIndex, node->row(), node->row());
    // The tree may change only between the begin and end calls, because views still read the old
    // rows until the removal is announced.
    m_tree->removeNode(node);
    endRemoveRows();
}

void LagFileOutlineModel::replaceContent(const FileNodePtr& folder, FileNodeTree& content)
{
    if (!m_tree || !folder)
        return;
    const FileNodePtr holder = folder->holder();
    const bool shown = folder->row() >= 0 && holder && (holder->isScanRoot() || isExpandable(*holder));
    const QModelIndex index = shown ? indexOf(folder.get()) : QModelIndex();
    // rowCount answers 0 for a bundle or an empty folder, so neither announces a removal.
    const int rows = index.isValid() ? rowCount(index) : 0;
    // The range is inclusive: 3 rows are removed as 0 to 2, and with no rows there is no valid
    // range to give.
    if (rows > 0)
        beginRemoveRows(index, 0, rows - 1);
    m_tree->replaceContent(folder, content);
    if (rows > 0)
        endRemoveRows();
    // The old rows are gone by now; whatever the tree holds unpublished is announced as a layout
    // change, not as inserted rows.
    publish();
}

void LagFileOutlineModel::refreshRows()
{
    // Check boxes are drawn from the nodes at each paint: a repaint of the views is all it takes.
    emit headerDataChanged(Qt::Horizontal, CheckBox, CheckBox);
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1));
}

FileNode* LagFileOutlineModel::nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<FileNode*>(index.internalPointer()) : nullptr;
}

FileNodePtr LagFileOutlineModel::sharedNodeOf(const QModelIndex& index) const
{
    FileNode* node = nodeOf(index);
    // Hands out a share in the node's ownership, so a caller can hold on to it even after it
    // leaves the tree.
    return node ? node->shared_from_this() : FileNodePtr();
}

QModelIndex LagFileOutlineModel::indexOf(const FileNode* node, int column) const
{
    if (!node || node->isScanRoot() || node->row() < 0)
        return QModelIndex();
    return createIndex(node->row(), column, const_cast<FileNode*>(node));
}

QString LagFileOutlineModel::columnIdentifier(int column)
{
    switch (column) {
    case CheckBox:
        return QStringLiteral("CheckBox");
    case Name:
        return QStringLiteral("Name");
    case Size:
        return QStringLiteral("Size");
    case Path:
        return QStringLiteral("Path");
    case OpenFinder:
        return QStringLiteral("OpenFinder");
    case Pareview:
        return QStringLiteral("Pareview");
    }
    return QString();
}

QColor LagFileOutlineModel::getFileColor(quint64 size)
{
    // Each limit belongs to the next colour: 1048575 bytes is black and 1048576 is green. Orange
    // starts at 2^30 bytes and red at 2^40.
    if (size < (quint64(1) << 20))
        return QColor(Qt::black);
    if (size < (quint64(1) << 30))
        return QColor::fromRgbF(85 / 255.0f, 215 / 255.0f, 135 / 255.0f, 1);
    if (size < (quint64(1) << 40))
        return QColor(255, 165, 0);
    return QColor(Qt::red);
}

bool LagFileOutlineModel::isExpandable(const FileNode& node)
{
    if (node.children().empty())
        return false;
    const QByteArray& name = node.nameBytes();
    // The comparison is on raw bytes and case-sensitive, so a folder named "X.APP" still expands.
    return !name.endsWith(".app") && !name.endsWith(".framework");
}

QString LagFileOutlineModel::checkImage(const FileNode& node)
{
    // An empty name means no check box is drawn for a system file.
    if (node.isSystemFile())
        return QString();
    return CheckBoxImage::forSelectCode(node.state());
}

QModelIndex LagFileOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    const FileNode* holder = parent.isValid() ? nodeOf(parent) : rootNode();
    // The negative test comes before the cast to size_t, which would turn -1 into a huge number.
    if (!holder || row < 0 || size_t(row) >= holder->children().size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column, holder->childAt(size_t(row)));
}

QModelIndex LagFileOutlineModel::parent(const QModelIndex& child) const
{
    const FileNode* node = nodeOf(child);
    if (!node)
        return QModelIndex();
    const FileNodePtr holder = node->holder();
    if (!holder || holder->isScanRoot())
        return QModelIndex();
    return indexOf(holder.get());
}

int LagFileOutlineModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column has children; without this test the same children
    // would appear under every column.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const FileNode* holder = parent.isValid() ? nodeOf(parent) : rootNode();
    if (!holder)
        return 0;
    // A bundle shows as one row.
    if (parent.isValid() && !isExpandable(*holder))
        return 0;
    return int(holder->children().size());
}

// Derived from rowCount so that a bundle, whose children are hidden, offers no expand arrow
// either.
bool LagFileOutlineModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

int LagFileOutlineModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant LagFileOutlineModel::data(const QModelIndex& index, int role) const
{
    const FileNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole) {
            const QString image = checkImage(*node);
            return image.isEmpty() ? QVariant() : QVariant(imageNamed(image));
        }
        return {};
    case Name:
        if (role == Qt::DisplayRole) {
            const QString note = node->removalNote();
            // A removal note follows the name in full-width brackets: "a.log" with the note "busy"
            // shows as "a.log（busy）".
            return note.isEmpty() ? node->displayName() : QStringLiteral("%1（%2）").arg(node->displayName(), note);
        }
        // The note takes the place of the path here; the Path column's tooltip still gives the
        // path.
        if (role == Qt::ToolTipRole)
            return pathToolTip(node->removalNote().isEmpty() ? node->path() : node->removalNote());
        if (role == Qt::ForegroundRole && !node->removalNote().isEmpty())
            return QColor(Qt::red);
        if (role == Qt::DecorationRole)
            return UninstallIcon::forName(node->displayName(), node->isDirectory());
        return {};
    case Size:
        if (role == Qt::DisplayRole)
            return CommUti::convertVolSpace(node->shownSize());
        if (role == Qt::ForegroundRole)
            return getFileColor(node->shownSize());
        return {};
    case Path:
        if (role == Qt::DisplayRole)
            return node->path();
        if (role == Qt::ToolTipRole)
            return pathToolTip(node->path());
        return {};
    case OpenFinder:
        if (role == Qt::DecorationRole)
            return imageNamed(QStringLiteral("ic_open"));
        return {};
    case Pareview:
        // Folders get no icon in this column.
        if (role == Qt::DecorationRole && !node->isDirectory())
            return imageNamed(QStringLiteral("open_icon"));
        return {};
    }
    return {};
}

QVariant LagFileOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("名称");
    case Size:
        return QStringLiteral("大小");
    case Path:
        return QStringLiteral("路径");
    }
    // Untitled columns answer an empty string, where the base class would supply a section number.
    return QString();
}
