#pragma once

#include "Public/CheckBoxImage.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QHeaderView;

// The base of the lists with a check box in front of each row (the uninstaller, the startup items,
// the shredder's list): a table driven by its column table, and the choice of its rows.
//
// A user says what a row is through the column table (for each column its identifier, title,
// width, and what it gives for a row in each role) and how rows are chosen through the four rules
// below; its rows and their choice stay in the lists it reads. The base answers the roles every
// such list shares: the row height, the check-box image of a row (CheckBoxImage), a path or a
// name as a plain-text tool tip (pathToolTip), the header's identifiers and titles, and the
// column widths. Main thread only.
class CheckedTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // headerData: the column's identifier. The check-box column's data: the image's name.
    static constexpr int ColumnIdentifierRole = Qt::UserRole + 10;
    static constexpr int ImageNameRole = Qt::UserRole + 11;

    // A row's check box.
    enum class RowBox { Unchosen, Chosen, Disabled };

    // One column. A role the column gives nothing for is an invalid QVariant.
    struct TableColumn {
        QString identifier;
        // The header's title (empty over the box column and the button columns).
        QString title;
        // The width of a column of fixed width; 0 for the column that takes the room left.
        int width = 0;
        // The column of the rows' check boxes: its ImageNameRole and Qt::DecorationRole are the
        // image of the row's box, and it gives nothing else.
        bool isCheckBox = false;
        // Qt::DisplayRole.
        std::function<QVariant(int row)> display;
        // Qt::DecorationRole.
        std::function<QVariant(int row)> decoration;
        // Qt::ToolTipRole of a path or a name: shown as plain text.
        std::function<QString(int row)> toolTipPath;
        // Qt::ToolTipRole of a label (a button's), given as it is; used without toolTipPath.
        std::function<QVariant(int row)> toolTip;
        // Any other role (the second line of a cell, ...).
        std::function<QVariant(int row, int role)> otherRole;
    };

    explicit CheckedTableModel(int rowHeight, QObject* parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    // The identifier of a column; empty for a column that does not exist.
    QString identifierAt(int column) const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& title);
    // Gives each column its width in the header: fixed columns at their width, the others stretch.
    void layOutColumns(QHeaderView* header) const;

    // The image of a row's box.
    QString rowBoxImage(int row) const;
    // The state the header's box shows: of the rows that can be chosen, none, some or all chosen.
    // A user whose list counts otherwise says so.
    virtual CheckBoxImage::State headerState() const;

    // A click on a row's box: the row's choice turns over by the list's rule. When it did, the
    // row's box is read again and choiceChanged is emitted; returns whether it did.
    bool chooseRow(int row);
    // A click on the header's box: all rows or none are chosen by the list's rule; then every
    // box is read again and choiceChanged is emitted, unless the rule changed nothing.
    void chooseAllOrNone();
    // Every row's box is read again (the choice changed behind the model).
    void refreshChoice();
    // Every row is read again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A row's box or the header's box changed the choice.
    void choiceChanged();

protected:
    // The column table of a list of count columns, each with its identifier (identifierOf(column))
    // and the rows' boxes in boxColumn, 56 wide; the user fills in the rest.
    static std::vector<TableColumn> columnsWithBox(int count, int boxColumn, QString (*identifierOf)(int column));
    // The column table, in column order; set once, by the user's constructor.
    void setColumns(std::vector<TableColumn> columns);

    // The user's rules.
    virtual int rowTotal() const = 0;
    virtual RowBox rowBox(int row) const = 0;
    // Turns a row's choice over; false when nothing changed (no such row, a row that cannot be
    // chosen).
    virtual bool toggleRowChoice(int row) = 0;
    // Chooses all rows or none; false when nothing changed.
    virtual bool chooseAllOrNoneRows() = 0;

private:
    int checkBoxColumn() const;

    int m_rowHeight;
    std::vector<TableColumn> m_columns;
};
