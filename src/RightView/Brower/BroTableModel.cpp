/*
 * Turns browser records into table cells for two kinds of list, chosen once by m_kind. Views ask
 * data() by row, column and role; it finds the record through recordAt and answers from the
 * record's current fields. Changes made to a record therefore show only after reload() tells the
 * views to ask again, while setRecords replaces the whole list.
 */
#include "RightView/Brower/BroTableModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/TemplateImage.h"
#include "RightView/Brower/BrowerImageAndTextCell.h"
#include "RightView/Brower/Tool/BrowserCategoryTable.h"
#include "Public/UninstallIcon.h"

#include <QSize>

BroTableModel::BroTableModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind) {}

void BroTableModel::setRecords(BrowerObjList records)
{
    // The move must lie between the two reset calls, since views drop their indexes and row counts
    // there.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

BrowerObjPtr BroTableModel::recordAt(int row) const
{
    // Any row outside the list gives null, including the -1 of an invalid index, which data()
    // relies on.
    return row >= 0 && row < m_records.size() ? m_records.at(row) : nullptr;
}

void BroTableModel::reload()
{
    // Unlike a reset, this keeps the views' selection and scroll position. With no rows there is
    // no valid last index to report, hence the test.
    if (!m_records.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString BroTableModel::columnIdentifier(Kind kind, int column)
{
    static const char* const entries[] = {"FSelect", "FName"};
    static const char* const categories[] = {"SSelect", "SName", "SSize"};
    if (kind == Entries)
        return column >= 0 && column < 2 ? QString::fromLatin1(entries[column]) : QString();
    return column >= 0 && column < 3 ? QString::fromLatin1(categories[column]) : QString();
}

QString BroTableModel::checkImageName(Kind kind, qint32 state)
{
    switch (state) {
    case 0:
    case 1:
        return CheckBoxImage::forSelectCode(state);
    case 2:
        // A category has no half-checked image; the empty name makes data() return no decoration.
        return kind == Entries ? CheckBoxImage::forSelectCode(state) : QString();
    default:
        return QString();
    }
}

int BroTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_records.size()); }

int BroTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_kind == Entries ? 2 : 3);
}

QVariant BroTableModel::data(const QModelIndex& index, int role) const
{
    const BrowerObjPtr record = recordAt(index.row());
    if (!record)
        return {};
    // Answered before the column is looked at, so an index in any column yields the row's record.
    if (role == RecordRole)
        return QVariant::fromValue(record);
    if (role == Qt::SizeHintRole)
        return QSize(0, kRowHeight);
    const int column = index.column();
    if (column == SelectColumn) {
        if (role == Qt::DecorationRole) {
            const QString name = checkImageName(m_kind, record->isSelect);
            return name.isEmpty() ? QVariant() : QVariant(imageNamed(name));
        }
        return {};
    }
    if (m_kind == Entries && column == NameColumn) {
        // An entry's single name is split into two lines here, while its tooltip is made from the
        // whole name.
        const auto [title, subtitle] = BrowerObj::titleAndSubtitle(record->name);
        if (role == Qt::DecorationRole)
            return record->applicationPath.isEmpty() ? QVariant() : QVariant(UninstallIcon::forPath(record->applicationPath));
        if (role == BrowerImageAndTextCell::TitleRole || role == Qt::ToolTipRole)
            return role == Qt::ToolTipRole ? pathToolTip(record->name) : title;
        if (role == BrowerImageAndTextCell::SubtitleRole)
            return subtitle;
        return {};
    }
    // Only categories get this far with the name column, as the branch above returns for entries
    // in every case.
    if (column == NameColumn) {
        if (role == Qt::DecorationRole)
            return record->iconName.isEmpty() ? QVariant() : QVariant(imageNamed(record->iconName));
        if (role == BrowerImageAndTextCell::TitleRole)
            return BrowserCategoryTable::labelForKey(record->name);
        if (role == BrowerImageAndTextCell::SubtitleRole || role == Qt::ToolTipRole)
            return record->itemDescription;
        return {};
    }
    // The size uses TitleRole, not DisplayRole, so a delegate that draws titles can show it as
    // well.
    if (column == SizeColumn && role == BrowerImageAndTextCell::TitleRole)
        return record->size;
    return {};
}
