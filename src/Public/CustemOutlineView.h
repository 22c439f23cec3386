#pragma once

#include "Public/ListOutlineView.h"

// The outline list with the shared header that paints its selected row blue (61, 142, 237)
// whatever rowNum holds; every other row is near-white. Selecting or deselecting repaints it.
// rowNum is only stored.
class CustemOutlineView : public ListOutlineView
{
    Q_OBJECT
public:
    explicit CustemOutlineView(QWidget* parent = nullptr);

    // Puts the shared header over the columns; a header that already is one is kept.
    void _setupHeaderCell();

    void setRowNum(qint64 row) override;

protected:
    QModelIndex highlightedIndex() const override;
    QColor highlightColor() const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};
