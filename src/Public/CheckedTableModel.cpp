/*
 * Answers Qt's model queries for a flat table from a column table and four virtual rules that a
 * derived class supplies. The base stores the columns and the row height; row counts, box states
 * and choices are asked for afresh through rowTotal and rowBox on each query. Clicks go through
 * chooseRow or chooseAllOrNone, which let the rule change the choice first, then emit dataChanged
 * for the box cells, then choiceChanged. The columns have to be set before layOutColumns or a view
 * can use them.
 */
#include "Public/CheckedTableModel.h"

#include "Public/PathToolTip.h"
#include "Public/TemplateImage.h"

#include <QHeaderView>
#include <QSize>

CheckedTableModel::CheckedTableModel(int rowHeight, QObject* parent)
    : QAbstractTableModel(parent), m_rowHeight(rowHeight)
{
}

std::vector<CheckedTableModel::TableColumn> CheckedTableModel::columnsWithBox(int count, int boxColumn,
                                                                             QString (*identifierOf)(int column))
{
    std::vector<TableColumn> columns(static_cast<size_t>(count));
    for (int column = 0; column < count; ++column)
        columns[size_t(column)].identifier = identifierOf(column);
    // boxColumn is not range-checked, so it must lie in 0 to count - 1. The fixed width also makes
    // layOutColumns keep this column from stretching.
    TableColumn& box = columns[size_t(boxColumn)];
    box.width = 56;
    box.isCheckBox = true;
    return columns;
}

// No model reset is signalled here, so the table belongs in place before a view reads the model.
void CheckedTableModel::setColumns(std::vector<TableColumn> columns) { m_columns = std::move(columns); }

QString CheckedTableModel::identifierAt(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].identifier : QString();
}

QString CheckedTableModel::columnTitle(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].title : QString();
}

void CheckedTableModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CheckedTableModel::layOutColumns(QHeaderView* header) const
{
    for (int column = 0; column < int(m_columns.size()); ++column) {
        const int width = m_columns[size_t(column)].width;
        // The header must already have a section for each column, so the model has to be set on
        // its view first. A width of 56 gives a Fixed section resized to 56; a width of 0 gives a
        // Stretch section that is not resized.
        header->setSectionResizeMode(column, width > 0 ? QHeaderView::Fixed : QHeaderView::Stretch);
        if (width > 0)
            header->resizeSection(column, width);
    }
}

int CheckedTableModel::checkBoxColumn() const
{
    for (int column = 0; column < int(m_columns.size()); ++column)
        if (m_columns[size_t(column)].isCheckBox)
            return column;
    return -1;
}

QString CheckedTableModel::rowBoxImage(int row) const
{
    // The range is checked before rowBox is called, so the derived rule is not asked about a row
    // outside the list; such a row shows the unchecked image.
    if (row < 0 || row >= rowTotal())
        return CheckBoxImage::forChecked(false);
    switch (rowBox(row)) {
    case RowBox::Disabled:
        return CheckBoxImage::disabled();
    case RowBox::Chosen:
        return CheckBoxImage::forChecked(true);
    case RowBox::Unchosen:
        break;
    }
    return CheckBoxImage::forChecked(false);
}

// Walks all rows on each call. With five rows, one Disabled and two Chosen, it passes stateOf 2
// chosen out of 4 choosable, so disabled rows do not keep the header from showing all chosen.
CheckBoxImage::State CheckedTableModel::headerState() const
{
    qsizetype chosen = 0;
    qsizetype choosable = 0;
    for (int row = 0; row < rowTotal(); ++row) {
        const RowBox box = rowBox(row);
        choosable += box != RowBox::Disabled ? 1 : 0;
        chosen += box == RowBox::Chosen ? 1 : 0;
    }
    return CheckBoxImage::stateOf(chosen, choosable);
}

bool CheckedTableModel::chooseRow(int row)
{
    // The order matters: the rule runs only for a row in range, and a refusal leaves without any
    // signal.
    if (row < 0 || row >= rowTotal() || !toggleRowChoice(row))
        return false;
    const int column = checkBoxColumn();
    // A table without a box column has no cell to refresh, but the choice still changed, so
    // choiceChanged follows either way.
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
    emit choiceChanged();
    return true;
}

void CheckedTableModel::chooseAllOrNone()
{
    if (!chooseAllOrNoneRows())
        return;
    refreshChoice();
    emit choiceChanged();
}

void CheckedTableModel::refreshChoice()
{
    const int column = checkBoxColumn();
    // An empty list would give a last row of -1 and an invalid index, so nothing is emitted for
    // it.
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void CheckedTableModel::reload()
{
    // A reset makes views drop their indexes and selection and ask for everything again, row count
    // included, which the dataChanged of refreshChoice does not do.
    beginResetModel();
    endResetModel();
}

int CheckedTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowTotal(); }

int CheckedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CheckedTableModel::data(const QModelIndex& index, int role) const
{
    // The list lives outside the model and may have shrunk since the index was made, so the row is
    // compared with the current total before any callback sees it.
    if (!index.isValid() || index.row() >= rowTotal() || index.column() >= int(m_columns.size()))
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, m_rowHeight);
    const TableColumn& column = m_columns[size_t(index.column())];
    const int row = index.row();
    // The box column returns before the callbacks are looked at, so functions set on it have no
    // effect.
    if (column.isCheckBox) {
        if (role == ImageNameRole)
            return rowBoxImage(row);
        if (role == Qt::DecorationRole)
            return imageNamed(rowBoxImage(row));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return column.display ? column.display(row) : QVariant();
    case Qt::DecorationRole:
        return column.decoration ? column.decoration(row) : QVariant();
    case Qt::ToolTipRole:
        // A path tool tip wins over toolTip when a column has both.
        if (column.toolTipPath)
            return pathToolTip(column.toolTipPath(row));
        return column.toolTip ? column.toolTip(row) : QVariant();
    default:
        return column.otherRole ? column.otherRole(row, role) : QVariant();
    }
}

QVariant CheckedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == ColumnIdentifierRole)
        return m_columns[size_t(section)].identifier;
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].title;
    return {};
}

Qt::ItemFlags CheckedTableModel::flags(const QModelIndex& index) const
{
    // No Qt::ItemIsUserCheckable: the choice is turned over by chooseRow, not by Qt's own
    // check-state editing.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
