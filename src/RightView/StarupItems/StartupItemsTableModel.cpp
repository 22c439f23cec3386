#include "RightView/StarupItems/StartupItemsTableModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/TemplateImage.h"
#include "Public/StartItemImageAndTextCell.h"
#include "Public/UninstallIcon.h"

#include <QIcon>
#include <QSize>

StartupItemsTableModel::StartupItemsTableModel(const StartupItemLists* lists, QObject* parent)
    : QAbstractTableModel(parent), m_lists(lists)
{
}

QString StartupItemsTableModel::columnIdentifier(int column)
{
    static const char* const identifiers[] = {"Hide", "Name", "Kind", "Remove"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

void StartupItemsTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int StartupItemsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lists->allItems().size());
}

int StartupItemsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant StartupItemsTableModel::data(const QModelIndex& index, int role) const
{
    const JtLoginStartItemPtr record = m_lists->recordAt(index.row());
    if (!record)
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, kRowHeight);
    switch (index.column()) {
    case HideColumn: {
        const QString image =
            !record->canDelete ? CheckBoxImage::disabled() : CheckBoxImage::forChecked(m_lists->isChosen(record));
        if (role == ImageNameRole)
            return image;
        if (role == Qt::DecorationRole)
            return imageNamed(image);
        return {};
    }
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
        case StartItemImageAndTextCell::PrimaryTextRole:
            return record->name;
        case StartItemImageAndTextCell::SecondaryTextRole:
            return record->path;
        case Qt::ToolTipRole:
            return pathToolTip(record->path);
        case Qt::DecorationRole:
            return UninstallIcon::forPath(record->iconPath);
        default:
            return {};
        }
    case KindColumn:
        return role == Qt::DisplayRole ? QVariant(record->subName) : QVariant();
    case RemoveColumn:
        if (role == Qt::DecorationRole) {
            const QIcon icon(imageNamed(QStringLiteral("cell_uninstall")));
            return icon.pixmap(QSize(24, 24), record->canDelete ? QIcon::Normal : QIcon::Disabled);
        }
        if (role == Qt::ToolTipRole && record->canDelete)
            return QStringLiteral("移除");
        return {};
    default:
        return {};
    }
}

QVariant StartupItemsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == ColumnIdentifierRole)
        return columnIdentifier(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("名称");
    case KindColumn:
        return QStringLiteral("类型");
    default:
        return QString();
    }
}

Qt::ItemFlags StartupItemsTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
