#pragma once

#include "RightView/Uninstall/Tool/RelatedFilesSelection.h"

#include <QAbstractItemModel>

// The related-files window's outline: one line per entry to uninstall (a group, named after its
// first item, the entry's own bundle) with its items below it, each with a check box, icon, name
// and size. The model only reads the selection, which the window owns and changes; the window
// calls reload() after each change. Main thread only.
class RelatedFilesOutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "Name", "CheckBox", "Size". The check box is shown
    // first; the name column carries the tree.
    enum Column { NameColumn = 0, CheckBoxColumn, SizeColumn, ColumnCount };
    static constexpr int ImageNameRole = Qt::UserRole + 11;
    static constexpr int kRowHeight = 40;

    explicit RelatedFilesOutlineModel(const RelatedFilesSelection* selection, QObject* parent = nullptr);

    static QString columnIdentifier(int column);

    void reload();

    // The group of a group line; empty for anything else. isGroup tells whether it is one.
    bool isGroup(const QModelIndex& index) const;
    const YbAppItemList& groupAt(const QModelIndex& index) const;
    // The item of an item line; none for anything else.
    YbAppItemPtr itemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:

    const RelatedFilesSelection* m_selection;
};
