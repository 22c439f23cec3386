#pragma once

#include "RightView/FileErase/Tool/FileObj.h"

#include <QAbstractTableModel>
#include <vector>

// The shredder list: one row per record of the page's list, with its check box, icon and name,
// path, size and type. The model only reads the list, which the page owns; the page reloads the
// model in the same step as it changes the list. Main thread only.
class FileShareTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "CheckBox", "name", "path", "size" and "type".
    enum Column { CheckBoxColumn = 0, NameColumn, PathColumn, SizeColumn, TypeColumn, ColumnCount };
    // headerData: the column's identifier. CheckBoxColumn data: the check-box image's name.
    static constexpr int ColumnIdentifierRole = Qt::UserRole + 10;
    static constexpr int ImageNameRole = Qt::UserRole + 11;
    static constexpr int kRowHeight = 50;

    explicit FileShareTableModel(const std::vector<FileObjPtr>* rows, QObject* parent = nullptr);

    static QString columnIdentifier(int column);
    // The size column's text: "--" for a folder record, else the size in 1024-based units.
    static QString sizeText(const FileObj& record);

    // The list changed: every row is read again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const std::vector<FileObjPtr>* m_rows;
};
