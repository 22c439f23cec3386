/*
 * Turns the page's rows into table cells through per-column callbacks that the base model runs.
 * Nothing is copied out of TaskRows, so after the rows change the page has to reload the model for
 * the view to follow.
 */
#include "RightView/QuitApps/TaskManagerTableModel.h"

#include "Public/UninstallIcon.h"
#include "RightView/QuitApps/Tool/TaskTexts.h"

#include <QIcon>

TaskManagerTableModel::TaskManagerTableModel(TaskRows* rows, QObject* parent)
    : CheckedTableModel(kRowHeight, parent), m_rows(rows)
{
    // Looks the row up at each call, so no pointer outlives a change of the rows. The callbacks
    // below use the result unchecked and need a row below rowTotal().
    const auto record = [this](int row) { return m_rows->rowAt(row); };
    std::vector<TableColumn> columns = columnsWithBox(ColumnCount, CheckBoxColumn, &columnIdentifier);

    TableColumn& name = columns[NameColumn];
    name.title = QStringLiteral("名称");
    name.display = [record](int row) { return QVariant(TaskTexts::shownName(record(row)->name)); };
    name.decoration = [record](int row) {
        const TaskManagerInfo* info = record(row);
        // A theme that lacks the named icon gives a null one; the icon then comes from the path,
        // as when no name is set.
        if (!info->iconName.isEmpty()) {
            const QIcon themed = QIcon::fromTheme(info->iconName);
            if (!themed.isNull())
                return QVariant(themed);
        }
        return QVariant(UninstallIcon::forPath(info->path));
    };
    name.toolTipPath = [record](int row) { return record(row)->path; };

    TableColumn& size = columns[SizeColumn];
    size.title = QStringLiteral("内存");
    size.width = 140;
    size.display = [record](int row) { return QVariant(TaskTexts::sizeText(record(row)->memSize)); };

    setColumns(std::move(columns));
}

QString TaskManagerTableModel::columnIdentifier(int column)
{
    // Indexed by Column, so the order must match the enum.
    static const char* const identifiers[] = {"ChcekBox", "Name", "Size"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

CheckedTableModel::RowBox TaskManagerTableModel::rowBox(int row) const
{
    const TaskManagerInfo* info = m_rows->rowAt(row);
    return info && info->bIsSelected ? RowBox::Chosen : RowBox::Unchosen;
}
