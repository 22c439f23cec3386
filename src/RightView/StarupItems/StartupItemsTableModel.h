#pragma once

#include "RightView/StarupItems/Tool/StartupItemLists.h"

#include <QAbstractTableModel>

// The startup-items table: one row per shown record, with its check box, icon, name and path, kind
// and remove button. The model only reads the lists, which the page owns and changes; the page
// reloads the model in the same step as it changes them. Main thread only.
class StartupItemsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "Hide", "Name", "Kind" and "Remove".
    enum Column { HideColumn = 0, NameColumn, KindColumn, RemoveColumn, ColumnCount };
    // headerData: the column's identifier. HideColumn data: the check-box image's name.
    static constexpr int ColumnIdentifierRole = Qt::UserRole + 10;
    static constexpr int ImageNameRole = Qt::UserRole + 11;
    static constexpr int kRowHeight = 48;

    explicit StartupItemsTableModel(const StartupItemLists* lists, QObject* parent = nullptr);

    static QString columnIdentifier(int column);

    // The lists changed: every row is read again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const StartupItemLists* m_lists;
};
