#pragma once

#include "Public/CheckedTableModel.h"
#include "RightView/FileErase/Tool/FileObj.h"

#include <vector>

// The shredder list: one row per record of the page's list, with its check box, icon and name,
// path, size and type. The model reads the list, which the page owns, and changes only the rows'
// ticks (a row's box, the header's box); the page reloads the model in the same step as it changes
// the list. Main thread only.
class FileShareTableModel : public CheckedTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "CheckBox", "name", "path", "size" and "type".
    enum Column { CheckBoxColumn = 0, NameColumn, PathColumn, SizeColumn, TypeColumn, ColumnCount };
    static constexpr int kRowHeight = 50;

    explicit FileShareTableModel(const std::vector<FileObjPtr>* rows, QObject* parent = nullptr);

    static QString columnIdentifier(int column);
    // The size column's text: "--" for a folder record, else the size in 1024-based units.
    static QString sizeText(const FileObj& record);

protected:
    int rowTotal() const override { return int(m_rows->size()); }
    RowBox rowBox(int row) const override;
    bool toggleRowChoice(int row) override;
    // Every row ticked unless every row already is, then none; an empty list stays as it is.
    bool chooseAllOrNoneRows() override;

private:
    const FileObj& record(int row) const { return *m_rows->at(size_t(row)); }

    const std::vector<FileObjPtr>* m_rows;
};
