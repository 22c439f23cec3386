#pragma once

#include <QColor>
#include <QWidget>

class MouseEvent;
struct LeftCellItem;

// The root view of one navigation cell. It hands a mouse press to its delegate (the cell's
// controller) with the cell's item, and fills itself with a rounded background that the controller
// sets for the selected and the plain look.
class LeftCellView : public QWidget
{
    Q_OBJECT

public:
    explicit LeftCellView(QWidget* parent = nullptr);

    void setItem(LeftCellItem* item) { m_dictItem = item; }
    LeftCellItem* dictItem() const { return m_dictItem; }
    void setDelegate(MouseEvent* delegate) { m_delegate = delegate; }
    MouseEvent* delegate() const { return m_delegate; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_cornerRadius; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LeftCellItem* m_dictItem = nullptr;
    MouseEvent* m_delegate = nullptr;
    QColor m_backgroundColor = Qt::transparent;
    double m_cornerRadius = 0;
};
