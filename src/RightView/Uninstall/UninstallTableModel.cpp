#include "RightView/Uninstall/UninstallTableModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/TemplateImage.h"
#include "Public/ImageTextCell.h"
#include "Public/UninstallIcon.h"

#include <QSize>

UninstallTableModel::UninstallTableModel(const UninstallLists* lists, QObject* parent)
    : QAbstractTableModel(parent), m_lists(lists)
{
}

QString UninstallTableModel::columnIdentifier(int column)
{
    static const char* const identifiers[] = {"CheckBox", "appname", "version", "Size", "uninstall"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

int UninstallTableModel::columnForIdentifier(const QString& identifier)
{
    for (int column = 0; column < ColumnCount; ++column)
        if (columnIdentifier(column) == identifier)
            return column;
    return -1;
}

void UninstallTableModel::setNameColumnTitle(const QString& title)
{
    m_nameColumnTitle = title;
    emit headerDataChanged(Qt::Horizontal, NameColumn, NameColumn);
}

void UninstallTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

void UninstallTableModel::appendRow(const std::function<void()>& adds)
{
    const int row = int(m_lists->showListArr().size());
    beginInsertRows(QModelIndex(), row, row);
    adds();
    endInsertRows();
}

void UninstallTableModel::refreshSize(const YbAppItemPtr& record)
{
    const qsizetype row = m_lists->rowOf(record);
    if (row < 0)
        return;
    const QModelIndex cell = index(int(row), SizeColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void UninstallTableModel::refreshChoice()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, CheckBoxColumn), index(rowCount() - 1, CheckBoxColumn));
}

int UninstallTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lists->showListArr().size());
}

int UninstallTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant UninstallTableModel::data(const QModelIndex& index, int role) const
{
    const YbAppItemPtr record = m_lists->recordAt(index.row());
    if (!record)
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, kRowHeight);
    switch (index.column()) {
    case CheckBoxColumn: {
        const QString image = CheckBoxImage::forChecked(m_lists->isChosen(record));
        if (role == ImageNameRole)
            return image;
        if (role == Qt::DecorationRole)
            return imageNamed(image);
        return {};
    }
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
        case ImageTextCell::PrimaryTextRole:
            return record->name;
        case ImageTextCell::SecondaryTextRole:
            return record->bundleID;
        case Qt::DecorationRole:
            return UninstallIcon::forPath(record->path);
        case Qt::ToolTipRole:
            return pathToolTip(record->path);
        default:
            return {};
        }
    case VersionColumn:
        return role == Qt::DisplayRole ? QVariant(record->bundleVersion) : QVariant();
    case SizeColumn:
        if (role != Qt::DisplayRole)
            return {};
        if (!record->bIsGetSize && m_sizeRequest)
            m_sizeRequest(record);
        return record->size();
    case UninstallColumn:
        if (role == Qt::DecorationRole)
            return imageNamed(QStringLiteral("cell_uninstall"));
        if (role == Qt::ToolTipRole)
            return QStringLiteral("卸载");
        return {};
    default:
        return {};
    }
}

QVariant UninstallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == ColumnIdentifierRole)
        return columnIdentifier(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return m_nameColumnTitle;
    case VersionColumn:
        return QStringLiteral("版本");
    case SizeColumn:
        return QStringLiteral("大小");
    default:
        return QString();
    }
}

Qt::ItemFlags UninstallTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
