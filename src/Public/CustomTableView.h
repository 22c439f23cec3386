#pragma once

#include <QTableView>

// A list table with the shared look: the flat CustomHeaderCell header, 26 high, no platform
// selection highlight, rows painted near-white and one row, rowNum, painted in the list selection
// colour. rowNum starts at 0, so row 0 shows highlighted until the owner chooses another row;
// owners set it from their selection handling, and -1 highlights none.
class CustomTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CustomTableView(QWidget* parent = nullptr);

    // Puts the shared header over the columns; a header that already is one is kept. Owners call
    // it again after reloading their lists.
    void _setupHeaderCell();

    int rowNum() const { return m_rowNum; }
    // Stores the highlighted row and repaints the list.
    void setRowNum(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rowNum = 0;
};
