/*
 * Describes each column by callbacks that look a row's record up in the lists at the moment of the
 * call, so the model keeps no rows of its own. The views therefore learn of a change only when it
 * is announced: appendRow brackets a new last row, refreshSize marks one cell, and the inherited
 * reload covers a list that was replaced.
 */
#include "RightView/Uninstall/UninstallTableModel.h"

#include "Public/ImageTextCell.h"
#include "Public/TemplateImage.h"
#include "Public/UninstallIcon.h"

UninstallTableModel::UninstallTableModel(UninstallLists* lists, QObject* parent)
    : CheckedTableModel(kRowHeight, parent), m_lists(lists)
{
    const auto record = [this](int row) { return m_lists->recordAt(row); };
    std::vector<TableColumn> columns = columnsWithBox(ColumnCount, CheckBoxColumn, &columnIdentifier);

    TableColumn& name = columns[NameColumn];
    name.display = [record](int row) { return QVariant(record(row)->name); };
    name.decoration = [record](int row) { return QVariant(UninstallIcon::forPath(record(row)->path)); };
    name.toolTipPath = [record](int row) { return record(row)->path; };
    name.otherRole = [record](int row, int role) {
        if (role == ImageTextCell::PrimaryTextRole)
            return QVariant(record(row)->name);
        if (role == ImageTextCell::SecondaryTextRole)
            return QVariant(record(row)->bundleID);
        return QVariant();
    };

    TableColumn& version = columns[VersionColumn];
    version.title = QStringLiteral("版本");
    version.width = 110;
    version.display = [record](int row) { return QVariant(record(row)->bundleVersion); };

    // A row's size is worked out the first time it is shown.
    TableColumn& size = columns[SizeColumn];
    size.title = QStringLiteral("大小");
    size.width = 110;
    size.display = [this, record](int row) {
        const YbAppItemPtr shown = record(row);
        // The request is expected to set bIsGetSize itself, otherwise each repaint would ask
        // again. It runs before the size is read below, so a placeholder text it sets is what this
        // same call returns.
        if (!shown->bIsGetSize && m_sizeRequest)
            m_sizeRequest(shown);
        return QVariant(shown->size());
    };

    TableColumn& uninstall = columns[UninstallColumn];
    uninstall.width = 64;
    uninstall.decoration = [](int) { return QVariant(imageNamed(QStringLiteral("cell_uninstall"))); };
    uninstall.toolTip = [](int) { return QVariant(QStringLiteral("卸载")); };

    setColumns(std::move(columns));
}

QString UninstallTableModel::columnIdentifier(int column)
{
    // Goes in parallel with the Column enum: a new column needs its identifier at the same
    // position here.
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

void UninstallTableModel::appendRow(const std::function<void()>& adds)
{
    const int row = int(m_lists->showListArr().size());
    // The views must hear of the row before it exists. With 5 rows shown the new one is row 5, and
    // adds has to append exactly one, or the announced count and the real one differ.
    beginInsertRows(QModelIndex(), row, row);
    adds();
    endInsertRows();
}

void UninstallTableModel::refreshSize(const YbAppItemPtr& record)
{
    // A record can get its size while another tab or a search hides it; there is then no cell to
    // repaint.
    const qsizetype row = m_lists->rowOf(record);
    if (row < 0)
        return;
    const QModelIndex cell = index(int(row), SizeColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

CheckedTableModel::RowBox UninstallTableModel::rowBox(int row) const
{
    return m_lists->isChosen(m_lists->recordAt(row)) ? RowBox::Chosen : RowBox::Unchosen;
}

bool UninstallTableModel::chooseAllOrNoneRows()
{
    m_lists->selectAll();
    return true;
}
