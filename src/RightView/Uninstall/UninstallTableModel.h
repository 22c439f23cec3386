#pragma once

#include "Public/CheckedTableModel.h"
#include "RightView/Uninstall/Tool/UninstallLists.h"

#include <functional>

// The uninstaller's table: one row per entry shown (UninstallLists::showListArr), with its check
// box, icon, name and identifier, version, size and uninstall button. The model reads the lists,
// which the page owns, and changes only their choice (a row's box, the header's box, by the lists'
// rules); the page announces every other change through the operations below. Main thread only.
class UninstallTableModel : public CheckedTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "CheckBox", "appname", "version", "Size", "uninstall".
    enum Column { CheckBoxColumn = 0, NameColumn, VersionColumn, SizeColumn, UninstallColumn, ColumnCount };
    static constexpr int kRowHeight = 50;

    // The size of a row is asked for the first time (its bIsGetSize is false): the page sizes it.
    using SizeRequest = std::function<void(const YbAppItemPtr& record)>;

    UninstallTableModel(UninstallLists* lists, QObject* parent = nullptr);

    void setSizeRequest(SizeRequest request) { m_sizeRequest = std::move(request); }
    // The title over the application column.
    QString nameColumnTitle() const { return columnTitle(NameColumn); }
    void setNameColumnTitle(const QString& title) { setColumnTitle(NameColumn, title); }

    static QString columnIdentifier(int column);
    // The column with this identifier; -1 when there is none.
    static int columnForIdentifier(const QString& identifier);

    // runs adds one row at the end of the rows shown; the model tells the views around it.
    void appendRow(const std::function<void()>& adds);
    // The size of record changed: its size cell is read again when it is shown.
    void refreshSize(const YbAppItemPtr& record);

protected:
    int rowTotal() const override { return int(m_lists->showListArr().size()); }
    RowBox rowBox(int row) const override;
    bool toggleRowChoice(int row) override { return m_lists->toggleChoice(row); }
    bool chooseAllOrNoneRows() override;

private:
    UninstallLists* m_lists;
    SizeRequest m_sizeRequest;
};
