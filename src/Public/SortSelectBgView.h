#pragma once

#include <QWidget>

class SortSelectBgView;

// What a menu row tells its menu: it was clicked. The menu tells its rows apart by comparing the
// argument with the rows it holds.
class SortSelectBgViewDelegate
{
public:
    virtual ~SortSelectBgViewDelegate() = default;
    virtual void selectSortType(SortSelectBgView* view) = 0;
};

// One row of a pop-up menu (the shredder's erase methods, the disk manager's format types); its
// labels are child widgets placed by the menu. The row turns blue while the mouse is over it and
// reports a press to its delegate; the press goes no further, with or without a delegate. The
// delegate (usually the menu's controller, which owns the row) is not owned.
class SortSelectBgView : public QWidget
{
    Q_OBJECT

public:
    explicit SortSelectBgView(QWidget* parent = nullptr);

    SortSelectBgViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(SortSelectBgViewDelegate* delegate) { m_delegate = delegate; }
    bool isMouseIn() const { return m_isMouseIn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_isMouseIn = false;
    SortSelectBgViewDelegate* m_delegate = nullptr;
};
