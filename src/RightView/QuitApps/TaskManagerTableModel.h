#pragma once

#include "Public/CheckedTableModel.h"
#include "RightView/QuitApps/Tool/TaskRows.h"

// The process manager's table: per row its check box, the application's icon and name, and its
// resident memory. The model reads the rows the page owns and changes only their choice. Main
// thread only.
class TaskManagerTableModel : public CheckedTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "ChcekBox", "Name" and "Size".
    enum Column { CheckBoxColumn = 0, NameColumn, SizeColumn, ColumnCount };
    static constexpr int kRowHeight = 40;

    explicit TaskManagerTableModel(TaskRows* rows, QObject* parent = nullptr);

    static QString columnIdentifier(int column);

protected:
    int rowTotal() const override { return m_rows->count(); }
    RowBox rowBox(int row) const override;
    bool toggleRowChoice(int row) override { return m_rows->toggle(row); }
    bool chooseAllOrNoneRows() override { return m_rows->chooseAllOrNone(); }

private:
    TaskRows* m_rows;
};
