/*
 * Presents a borrowed junk tree to Qt's views as lines of four columns. Each index carries its
 * node's pointer, so data, parent and the child counts go from index to node without a search.
 * Which nodes have lines is decided by isExpandable, which rowCount and indexForNode both consult,
 * so a folded branch is hidden from the views and from lookups alike. Row positions and disk
 * checks are gathered on demand in two tables keyed by node pointer, which stay valid only until
 * setCategory or reload resets the model.
 */
#include "RightView/CleanJunker/JunkOutlineModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/LagImageATextCell.h"
#include "Public/TemplateImage.h"
#include "RightView/CleanJunker/JunkNodeImage.h"
#include "Public/UninstallIcon.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QSize>
#include "Platform/FileOperations.h"

namespace {

// Must equal the number of entries in the Column enum; index and indexForNode refuse columns from
// this value on.
constexpr int columnTotal = 4;

// Shared by the name role and the decoration role, so the reported name and the drawn picture
// agree.
QString checkImageName(qint32 state)
{
    return CheckBoxImage::forSelectCode(state);
}

} // namespace

// The file operations are held by reference and must outlive the model.
JunkOutlineModel::JunkOutlineModel(FileOperations& files, QObject* parent) : QAbstractItemModel(parent), m_files(files) {}

void JunkOutlineModel::setCategory(KwTreeNode* root, bool applicationJunk)
{
    // The root and both tables change between begin and end, because views may ask for data again
    // as soon as the reset ends. The tables must go with the old tree: a new node could be
    // allocated at a released node's address and inherit its row or disk answer.
    beginResetModel();
    m_root = root;
    m_applicationJunk = applicationJunk;
    m_rows.clear();
    m_onDisk.clear();
    endResetModel();
}

KwTreeNode* JunkOutlineModel::nodeForIndex(const QModelIndex& index) const
{
    // An index of another model, a proxy's for example, carries an internal pointer that is not a
    // node of this tree, so it must not reach the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<KwTreeNode*>(index.internalPointer());
}

QModelIndex JunkOutlineModel::indexForNode(const KwTreeNode* node, int column) const
{
    if (!m_root || !node || node == m_root || column < 0 || column >= columnTotal)
        return QModelIndex();
    // Every ancestor up to the root must unfold for the node to be a line.
    for (const KwTreeNode* above = node->parentNode(); above != m_root; above = above->parentNode()) {
        // A null ancestor means the climb passed the top of the tree without meeting m_root, so
        // the node belongs to another tree.
        if (!above || !isExpandable(above, m_root, m_applicationJunk))
            return QModelIndex();
    }
    const int row = rowOfNode(node);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, column, const_cast<KwTreeNode*>(node));
}

void JunkOutlineModel::reload()
{
    // The tree has already been changed by the caller. Sorting moves nodes to other rows and
    // cleaning removes items from disk, so both tables are dropped here.
    beginResetModel();
    m_rows.clear();
    m_onDisk.clear();
    endResetModel();
}

bool JunkOutlineModel::existsOnDisk(const KwTreeNode* node) const
{
    if (!node->hasPath())
        return false;
    auto known = m_onDisk.constFind(node);
    if (known != m_onDisk.constEnd())
        return *known;
    // Asked once per node until the next reset, not on every repaint. A link is an item of its own.
    ItemStatus status;
    const bool there = m_files.itemStatus(node->path(), &status, nullptr);
    m_onDisk.insert(node, there);
    return there;
}

bool JunkOutlineModel::isExpandable(const KwTreeNode* node, const KwTreeNode* root, bool applicationJunk)
{
    // The null check also serves rowCount, which passes on whatever itemForParent gives: null
    // without a category or for a parent index outside the first column.
    if (!node || node->detailChildren().empty())
        return false;
    if (!applicationJunk || node == root)
        return true;
    // Take root > A > B > C with no leftover roles: A unfolds as a direct child of the root, B
    // does not, so C gets no line. If B carries a role, C is shown.
    return node->parentNode() == root || node->residualRole() != KwTreeNode::ResidualRole::None;
}

int JunkOutlineModel::rowHeight(const KwTreeNode* node, bool applicationJunk)
{
    if (applicationJunk)
        return 50;
    return node && node->hasPath() ? 48 : 40;
}

QString JunkOutlineModel::columnIdentifier(int column)
{
    switch (column) {
    case NameColumn:
        return QStringLiteral("Name");
    case CheckBoxColumn:
        return QStringLiteral("CheckBox");
    case SizeColumn:
        return QStringLiteral("Size");
    case OpenColumn:
        return QStringLiteral("Open");
    default:
        return QString();
    }
}

KwTreeNode* JunkOutlineModel::itemForParent(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root;
    // Only the first column's lines have children, as in every tree model.
    if (parent.column() != NameColumn)
        return nullptr;
    return nodeForIndex(parent);
}

int JunkOutlineModel::rowOfNode(const KwTreeNode* node) const
{
    const KwTreeNode* parent = node->parentNode();
    if (!parent)
        return -1;
    // A miss scans the siblings once and remembers the row. A remembered row is not checked again,
    // so a change of order needs reload().
    auto known = m_rows.constFind(node);
    if (known != m_rows.constEnd())
        return *known;
    const KwTreeNode::NodeList& siblings = parent->detailChildren();
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == node) {
            m_rows.insert(node, int(row));
            return int(row);
        }
    }
    return -1;
}

QModelIndex JunkOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    // The rowCount test also guards the lines below: it gives 0 for a null or folded item, so past
    // this point item is not null and row lies within its children.
    if (row < 0 || column < 0 || column >= columnTotal || row >= rowCount(parent))
        return QModelIndex();
    KwTreeNode* item = itemForParent(parent);
    KwTreeNode* child = item->detailChildren()[size_t(row)].get();
    return createIndex(row, column, child);
}

QModelIndex JunkOutlineModel::parent(const QModelIndex& child) const
{
    const KwTreeNode* node = nodeForIndex(child);
    if (!node)
        return QModelIndex();
    KwTreeNode* parent = node->parentNode();
    // A direct child of the root is a top-level line, and Qt expects an invalid parent index for
    // it.
    if (!parent || parent == m_root)
        return QModelIndex();
    const int row = rowOfNode(parent);
    if (row < 0)
        return QModelIndex();
    // The parent index is in the first column whatever the child's column, matching itemForParent,
    // which gives children to that column alone.
    return createIndex(row, NameColumn, parent);
}

int JunkOutlineModel::rowCount(const QModelIndex& parent) const
{
    const KwTreeNode* item = itemForParent(parent);
    if (!isExpandable(item, m_root, m_applicationJunk))
        return 0;
    return int(item->detailChildren().size());
}

int JunkOutlineModel::columnCount(const QModelIndex&) const { return columnTotal; }

// Goes through rowCount rather than the node's own children, so a node that does not unfold gets
// no expand arrow.
bool JunkOutlineModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant JunkOutlineModel::data(const QModelIndex& index, int role) const
{
    const KwTreeNode* node = nodeForIndex(index);
    if (!node)
        return QVariant();

    // These two roles are answered the same way in every column, so they are settled before the
    // column is looked at.
    switch (role) {
    case Qt::ToolTipRole: {
        return pathToolTip(!node->hasPath() ? node->subTitle() : node->path());
    }
    case Qt::SizeHintRole:
        // The width of -1 leaves the width unset; only the height is meant to count.
        return QSize(-1, rowHeight(node, m_applicationJunk));
    default:
        break;
    }

    switch (index.column()) {
    case NameColumn:
        return nameData(node, role);
    case CheckBoxColumn:
        if (role == CheckImageNameRole)
            return checkImageName(node->selectState());
        if (role == Qt::DecorationRole)
            return imageNamed(checkImageName(node->selectState()));
        break;
    case SizeColumn:
        if (role == Qt::DisplayRole)
            return node->size().isNull() ? QStringLiteral("") : node->size();
        break;
    case OpenColumn:
        if (role == OpenImageNameRole)
            return existsOnDisk(node) ? QStringLiteral("ic_open") : QStringLiteral(" ");
        // Asked when the line is painted; after the first time the answer comes from the table,
        // not the disk.
        if (role == Qt::DecorationRole && existsOnDisk(node))
            return imageNamed(QStringLiteral("ic_open"));
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant JunkOutlineModel::nameData(const KwTreeNode* node, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return node->title().isNull() ? QStringLiteral("") : node->title();
    case Qt::DecorationRole: {
        const QPixmap image = node->detailChildren().empty() ? UninstallIcon::fileIcon(node->path())
                                                              : JunkNodeImage::pixmapFor(node->image());
        // A null pixmap becomes an invalid value, which tells the reader there is no decoration.
        return image.isNull() ? QVariant() : QVariant(image);
    }
    case LagImageATextCell::SubtitleRole: {
        // In the application-junk category the second line is kept for what the user must know
        // before cleaning: the note of an application that is running. Elsewhere it is the path.
        if (m_applicationJunk)
            return node->running() && !node->subTitle().isEmpty() ? QVariant(node->subTitle()) : QVariant();
        return !node->hasPath() ? QVariant() : QVariant(node->path());
    }
    case Qt::FontRole: {
        // Without a font here, the choice is left to whatever draws the cell.
        if (!m_applicationJunk)
            return QVariant();
        QFont font = QGuiApplication::font();
        font.setPixelSize(13);
        font.setBold(!node->hasPath());
        return font;
    }
    default:
        return QVariant();
    }
}

QVariant JunkOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // The header shows the names of the name and size columns; the check-box column's header holds
    // the select-all box, and the open column needs no title. The identifiers name the columns.
    if (role == ColumnIdentifierRole) {
        const QString identifier = columnIdentifier(section);
        // An unknown section has an empty identifier and is answered with an invalid value, as for
        // an unanswered role.
        return identifier.isEmpty() ? QVariant() : QVariant(identifier);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return QStringLiteral("名称");
    case SizeColumn:
        return QStringLiteral("大小");
    case CheckBoxColumn:
    case OpenColumn:
        return QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags JunkOutlineModel::flags(const QModelIndex& index) const
{
    if (!nodeForIndex(index))
        return Qt::NoItemFlags;
    // Lines are not marked editable or user-checkable: the check box is only a picture of the
    // node's state, so a click on it has to be handled outside the model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
