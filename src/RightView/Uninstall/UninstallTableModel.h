#pragma once

#include "RightView/Uninstall/Tool/UninstallLists.h"

#include <QAbstractTableModel>
#include <functional>

// The uninstaller's table: one row per entry shown (UninstallLists::showListArr), with its check
// box, icon, name and identifier, version, size and uninstall button. The model only reads the
// lists, which the page owns and changes; the page announces each change through the operations
// below. Main thread only.
class UninstallTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Columns, in order, with the identifiers "CheckBox", "appname", "version", "Size", "uninstall".
    enum Column { CheckBoxColumn = 0, NameColumn, VersionColumn, SizeColumn, UninstallColumn, ColumnCount };
    // headerData: the column's identifier. CheckBoxColumn data: the check-box image's name.
    static constexpr int ColumnIdentifierRole = Qt::UserRole + 10;
    static constexpr int ImageNameRole = Qt::UserRole + 11;
    static constexpr int kRowHeight = 50;

    // The size of a row is asked for the first time (its bIsGetSize is false): the page sizes it.
    using SizeRequest = std::function<void(const YbAppItemPtr& record)>;

    UninstallTableModel(const UninstallLists* lists, QObject* parent = nullptr);

    void setSizeRequest(SizeRequest request) { m_sizeRequest = std::move(request); }
    // The title over the application column.
    QString nameColumnTitle() const { return m_nameColumnTitle; }
    void setNameColumnTitle(const QString& title);

    static QString columnIdentifier(int column);
    // The column with this identifier; -1 when there is none.
    static int columnForIdentifier(const QString& identifier);

    // The rows shown were rebuilt.
    void reload();
    // runs adds one row at the end of the rows shown; the model tells the views around it.
    void appendRow(const std::function<void()>& adds);
    // The size of record changed: its size cell is read again when it is shown.
    void refreshSize(const YbAppItemPtr& record);
    // The check boxes changed.
    void refreshChoice();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:

    const UninstallLists* m_lists;
    SizeRequest m_sizeRequest;
    QString m_nameColumnTitle;
};
