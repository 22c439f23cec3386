#pragma once

#include <QTreeView>

// What the shared outline views have in common: no platform selection highlight, every visible
// row painted near-white across the whole width before its cells draw, and one row painted in a
// highlight colour. Rows are counted as the list shows them: top to bottom over the expanded
// items, the first visible row being 0. By default the highlighted row is rowNum, which starts at
// 0, in the list selection colour.
class ListOutlineView : public QTreeView
{
    Q_OBJECT
public:
    qint64 rowNum() const { return m_rowNum; }
    // Stores the highlighted row and repaints the list.
    virtual void setRowNum(qint64 row);

    // The row at which the item shows (-1 when it is not shown), and the item shown at a row
    // (invalid past the last row). Owners use them to set rowNum from a selected item.
    qint64 rowForIndex(const QModelIndex& index) const;
    QModelIndex indexForRow(qint64 row) const;

protected:
    // withSharedHeader puts the flat CustomHeaderCell header, 26 high, over the columns.
    ListOutlineView(bool withSharedHeader, QWidget* parent);

    // The item whose row is highlighted this time round, and its colour.
    virtual QModelIndex highlightedIndex() const;
    virtual QColor highlightColor() const;

    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    qint64 m_rowNum = 0;

private:
    QModelIndex firstShownIndex() const;

    // Valid only while a paint runs.
    QModelIndex m_paintedHighlight;
};
