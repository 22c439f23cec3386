#pragma once

#include <QWidget>
#include <functional>

// A row of the volume table: the near-white row fill, or a light grey one for the selected row.
class RepairDiskTableCellView : public QWidget
{
    Q_OBJECT

public:
    explicit RepairDiskTableCellView(QWidget* parent = nullptr);

    bool isSelect() const { return m_isSelect; }
    void setIsSelect(bool select);

    // A press on the row outside its buttons.
    std::function<void()> pressed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_isSelect = false;
};
