#pragma once

#include "Public/CheckedTableModel.h"
#include "RightView/StarupItems/Tool/StartupItemLists.h"

// The startup-items table: one row per shown record, with its check box, icon, name and path, kind
// and remove button. The model reads the lists, which the page owns, and changes only their choice
// (a row's box, the header's box, by the lists' rules); the page reloads the model in the same step
// as it changes them otherwise. A record that cannot be removed shows a disabled box. Main thread
// only.
class StartupItemsTableModel : public CheckedTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "Hide", "Name", "Kind" and "Remove".
    enum Column { HideColumn = 0, NameColumn, KindColumn, RemoveColumn, ColumnCount };
    static constexpr int kRowHeight = 48;

    explicit StartupItemsTableModel(StartupItemLists* lists, QObject* parent = nullptr);

    static QString columnIdentifier(int column);

protected:
    int rowTotal() const override { return int(m_lists->allItems().size()); }
    RowBox rowBox(int row) const override;
    bool toggleRowChoice(int row) override { return m_lists->toggleChoice(m_lists->recordAt(row)); }
    bool chooseAllOrNoneRows() override;

private:
    StartupItemLists* m_lists;
};
