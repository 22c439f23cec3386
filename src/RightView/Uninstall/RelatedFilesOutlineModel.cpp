/*
 * Turns the selection's list of groups into a two-level tree for a Qt view. Each index carries its
 * place in the tree in its internal id, so parent() and itemAt() find the group without any node
 * objects, and the rows are looked up in the selection at each call. Since nothing is copied, the
 * view's indexes go stale when the selection changes, which is why a reset must follow; the
 * lookups check their upper bounds and answer empty or null for a row that is gone.
 */
#include "RightView/Uninstall/RelatedFilesOutlineModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/TemplateImage.h"
#include "Public/UninstallIcon.h"

#include <QSize>

namespace {

// Group lines carry 0 as their internal id, item lines their group's position + 1.
constexpr quintptr kGroupLine = 0;

const YbAppItemList& emptyGroup()
{
    // A static, so that groupAt() can return a reference that outlives the call.
    static const YbAppItemList none;
    return none;
}

} // namespace

RelatedFilesOutlineModel::RelatedFilesOutlineModel(const RelatedFilesSelection* selection, QObject* parent)
    : QAbstractItemModel(parent), m_selection(selection)
{
}

QString RelatedFilesOutlineModel::columnIdentifier(int column)
{
    static const char* const identifiers[] = {"Name", "CheckBox", "Size"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

void RelatedFilesOutlineModel::reload()
{
    // The selection has changed already; the empty reset only makes attached views drop their
    // indexes and ask again.
    beginResetModel();
    endResetModel();
}

bool RelatedFilesOutlineModel::isGroup(const QModelIndex& index) const
{
    // A group's id alone is not enough to go by, since an invalid index has internal id 0 as well.
    return index.isValid() && index.internalId() == kGroupLine;
}

const YbAppItemList& RelatedFilesOutlineModel::groupAt(const QModelIndex& index) const
{
    const QList<YbAppItemList>& groups = m_selection->allRelaltedFiles();
    if (!isGroup(index) || index.row() >= groups.size())
        return emptyGroup();
    return groups.at(index.row());
}

YbAppItemPtr RelatedFilesOutlineModel::itemAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == kGroupLine)
        return nullptr;
    const QList<YbAppItemList>& groups = m_selection->allRelaltedFiles();
    // Undoes the shift made in index(): id 3 is an item of the group at position 2.
    const qsizetype group = qsizetype(index.internalId() - 1);
    if (group >= groups.size() || index.row() >= groups.at(group).size())
        return nullptr;
    return groups.at(group).at(index.row());
}

QModelIndex RelatedFilesOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kGroupLine);
    // For the group at row 0 the id is 1, which keeps its items apart from group lines.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex RelatedFilesOutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kGroupLine)
        return {};
    // The parent is given in column 0, the only column rowCount() hangs children on; id 3 leads to
    // group row 2.
    return createIndex(int(child.internalId() - 1), 0, kGroupLine);
}

int RelatedFilesOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_selection->allRelaltedFiles().size());
    if (parent.column() != 0 || !isGroup(parent))
        return 0;
    return int(groupAt(parent).size());
}

int RelatedFilesOutlineModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant RelatedFilesOutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, kRowHeight);
    const bool group = isGroup(index);
    const YbAppItemList& items = groupAt(index);
    // A group line shows its first item's data; for an item line groupAt() answered the empty
    // group.
    const YbAppItemPtr item = group ? (items.isEmpty() ? nullptr : items.first()) : itemAt(index);

    if (index.column() == CheckBoxColumn) {
        // Answered before the null test below, so a line without an item still gets a check box
        // image.
        const QString image = group ? m_selection->groupCheckImage(items)
                                    : (item ? m_selection->itemCheckImage(item) : CheckBoxImage::forChecked(false));
        if (role == ImageNameRole)
            return image;
        return role == Qt::DecorationRole ? QVariant(imageNamed(image)) : QVariant();
    }
    if (!item)
        return {};
    if (index.column() == NameColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return item->name;
        case Qt::DecorationRole:
            return UninstallIcon::forPath(item->path);
        case Qt::ToolTipRole:
            return pathToolTip(item->path);
        default:
            return {};
        }
    }
    if (index.column() == SizeColumn && role == Qt::DisplayRole)
        return group ? RelatedFilesSelection::groupSizeText(items) : item->size();
    return {};
}

QVariant RelatedFilesOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return QStringLiteral("名称");
    if (section == SizeColumn)
        return QStringLiteral("大小");
    return QString();
}

Qt::ItemFlags RelatedFilesOutlineModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
