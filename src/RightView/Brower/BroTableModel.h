#pragma once

#include "RightView/Brower/Tool/BrowerObj.h"

#include <QAbstractTableModel>
#include <QMetaType>

Q_DECLARE_METATYPE(BrowerObjPtr)

// The rows of one of the browser page's lists: the entries (columns "FSelect", "FName") or the
// categories of the selected entry (columns "SSelect", "SName", "SSize"). The model shows the
// records it was given; the page changes them and reloads.
class BroTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Kind { Entries, Categories };
    enum Column { SelectColumn = 0, NameColumn = 1, SizeColumn = 2 };
    static constexpr int RecordRole = Qt::UserRole + 10;
    static constexpr int kRowHeight = 48;

    BroTableModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setRecords(BrowerObjList records);
    const BrowerObjList& records() const { return m_records; }
    BrowerObjPtr recordAt(int row) const;
    // Every row drawn again from its record.
    void reload();

    // The column's identifier ("FSelect", "FName", "SSelect", "SName", "SSize").
    static QString columnIdentifier(Kind kind, int column);
    // The check-box image of a record's state: "checkbox-unsel", "checkbox-checked", and for an
    // entry "checkbox-halfchecked"; "" for any other state of a category.
    static QString checkImageName(Kind kind, qint32 state);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Kind m_kind;
    BrowerObjList m_records;
};
