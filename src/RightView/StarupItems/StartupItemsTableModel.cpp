/*
 * Describes the startup-items table to its base class column by column, as titles, widths and
 * functions that fetch a row's record at the moment a cell is asked for. The model holds no
 * records of its own, so a cell shows the lists as they stand, and whoever changes the lists has
 * to reload the model. Changes of the choice go back into the same lists.
 */
#include "RightView/StarupItems/StartupItemsTableModel.h"

#include "Public/StartItemImageAndTextCell.h"
#include "Public/TemplateImage.h"
#include "Public/UninstallIcon.h"

#include <QIcon>
#include <QSize>

StartupItemsTableModel::StartupItemsTableModel(StartupItemLists* lists, QObject* parent)
    : CheckedTableModel(kRowHeight, parent), m_lists(lists)
{
    // Each column function copies this lookup and dereferences its result without a test, so it
    // must be called only for rows the lists really have.
    const auto record = [this](int row) { return m_lists->recordAt(row); };
    std::vector<TableColumn> columns = columnsWithBox(ColumnCount, HideColumn, &columnIdentifier);

    TableColumn& name = columns[NameColumn];
    name.title = QStringLiteral("名称");
    name.display = [record](int row) { return QVariant(record(row)->name); };
    name.decoration = [record](int row) { return QVariant(UninstallIcon::forPath(record(row)->iconPath)); };
    name.toolTipPath = [record](int row) { return record(row)->path; };
    // The name cell's two roles deliver name and path separately. Any other role gets an invalid
    // QVariant, Qt's way of saying there is no data.
    name.otherRole = [record](int row, int role) {
        if (role == StartItemImageAndTextCell::PrimaryTextRole)
            return QVariant(record(row)->name);
        if (role == StartItemImageAndTextCell::SecondaryTextRole)
            return QVariant(record(row)->path);
        return QVariant();
    };

    TableColumn& kind = columns[KindColumn];
    kind.title = QStringLiteral("类型");
    kind.width = 120;
    kind.display = [record](int row) { return QVariant(record(row)->subName); };

    // The remove button is greyed, and says nothing, for a record that cannot be removed.
    TableColumn& remove = columns[RemoveColumn];
    remove.width = 64;
    remove.decoration = [record](int row) {
        const QIcon icon(imageNamed(QStringLiteral("cell_uninstall")));
        return QVariant(icon.pixmap(QSize(24, 24), record(row)->canDelete ? QIcon::Normal : QIcon::Disabled));
    };
    remove.toolTip = [record](int row) {
        return record(row)->canDelete ? QVariant(QStringLiteral("移除")) : QVariant();
    };

    setColumns(std::move(columns));
}

QString StartupItemsTableModel::columnIdentifier(int column)
{
    // The order must follow the Column enum. The bounds check uses ColumnCount, not the array's
    // length, so a new column needs its entry here as well.
    static const char* const identifiers[] = {"Hide", "Name", "Kind", "Remove"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

CheckedTableModel::RowBox StartupItemsTableModel::rowBox(int row) const
{
    const JtLoginStartItemPtr record = m_lists->recordAt(row);
    // Asked before the choice, so a record that cannot be removed shows a disabled box whatever
    // the lists say about it.
    if (!record->canDelete)
        return RowBox::Disabled;
    return m_lists->isChosen(record) ? RowBox::Chosen : RowBox::Unchosen;
}

bool StartupItemsTableModel::chooseAllOrNoneRows()
{
    m_lists->setAllSelectOrNoSelect();
    // Reports a change each time, without asking the lists whether any choice really moved.
    return true;
}
