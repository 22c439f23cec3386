#include "RightView/FileErase/FileShareTableModel.h"

#include "Public/CommUti.h"
#include "Public/ImageTextCell.h"
#include "Public/UninstallIcon.h"

#include <QIcon>
#include <QSize>
#include <algorithm>

namespace {

// The icon of a record: the generic folder for a folder record, else the desktop's icon of the
// item's kind (a file of its extension when the desktop has no icon for the item itself).
QPixmap iconFor(const FileObj& record)
{
    return record.isDir ? UninstallIcon::folderIcon().pixmap(QSize(32, 32)) : UninstallIcon::fileIcon(record.url);
}

} // namespace

FileShareTableModel::FileShareTableModel(const std::vector<FileObjPtr>* rows, QObject* parent)
    : CheckedTableModel(kRowHeight, parent), m_rows(rows)
{
    std::vector<TableColumn> columns = columnsWithBox(ColumnCount, CheckBoxColumn, &columnIdentifier);

    TableColumn& name = columns[NameColumn];
    name.title = QStringLiteral("名称");
    name.width = 220;
    name.display = [this](int row) { return QVariant(record(row).name); };
    name.decoration = [this](int row) { return QVariant(iconFor(record(row))); };
    name.toolTipPath = [this](int row) { return record(row).url; };
    name.otherRole = [this](int row, int role) {
        return role == ImageTextCell::PrimaryTextRole ? QVariant(record(row).name) : QVariant();
    };

    TableColumn& path = columns[PathColumn];
    path.title = QStringLiteral("路径");
    path.display = [this](int row) { return QVariant(record(row).url); };
    path.toolTipPath = [this](int row) { return record(row).url; };

    TableColumn& size = columns[SizeColumn];
    size.title = QStringLiteral("大小");
    size.width = 100;
    size.display = [this](int row) { return QVariant(sizeText(record(row))); };

    TableColumn& type = columns[TypeColumn];
    type.title = QStringLiteral("类型");
    type.width = 80;
    type.display = [this](int row) { return QVariant(record(row).type); };

    setColumns(std::move(columns));
}

QString FileShareTableModel::columnIdentifier(int column)
{
    static const char* const identifiers[] = {"CheckBox", "name", "path", "size", "type"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

QString FileShareTableModel::sizeText(const FileObj& record)
{
    return record.isDir ? QStringLiteral("--") : CommUti::convertVolSpace(quint64(std::max<qint64>(record.size, 0)));
}

CheckedTableModel::RowBox FileShareTableModel::rowBox(int row) const
{
    return record(row).isSelect ? RowBox::Chosen : RowBox::Unchosen;
}

bool FileShareTableModel::toggleRowChoice(int row)
{
    FileObj& ticked = *m_rows->at(size_t(row));
    ticked.isSelect = !ticked.isSelect;
    return true;
}

bool FileShareTableModel::chooseAllOrNoneRows()
{
    if (m_rows->empty())
        return false;
    const bool tick = !std::all_of(m_rows->begin(), m_rows->end(), [](const FileObjPtr& row) { return row->isSelect; });
    for (const FileObjPtr& row : *m_rows)
        row->isSelect = tick;
    return true;
}
