#pragma once

#include <QPointF>
#include <QRectF>
#include <QStyledItemDelegate>

class CheckButtonCell;

// What a check-box column tells its owner: the check box of the row at `index` was clicked. The owner
// works out the row's new state itself and sets the row's image.
class CheckButtonCellDelegate
{
public:
    virtual ~CheckButtonCellDelegate() = default;
    virtual void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) = 0;
};

// The check-box column of the shared lists. The owner supplies the image of each row's check state
// as the row's Qt::DecorationRole ("checkbox-checked", "checkbox-halfchecked", "checkbox-unsel", ...);
// the column itself keeps no state. The image is drawn 16 × 16 at x 19 (isQQ) or 23, centred in the
// row.
//
// Both that x and the click area are measured from the left edge of the view's viewport, not from
// the cell: a press at x from 21 up to (not including) 41 and from 15 up to (not including) 35 below
// the row's top is a check-box click. All check-box columns of the process share one 0.2-second
// gate: a reported click closes it, whether or not a delegate is set, so one physical click gives one
// report and clicks in any other check-box column are dropped until it reopens. The press then goes
// on to the view as usual (row selection).
//
// The delegate is not owned; its owner clears it (or outlives the view).
class CheckButtonCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckButtonCell(QObject* parent = nullptr);

    bool isQQ() const { return m_isQQ; }
    void setIsQQ(bool isQQ);
    CheckButtonCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(CheckButtonCellDelegate* delegate) { m_delegate = delegate; }

    // Reopens the shared click gate. It runs by itself 0.2 s after each reported click.
    static void changeVlaue();

    // The image's place in a cell: 16 × 16 at x 19 (isQQ) or 23 of the viewport, centred vertically.
    static QRectF imageRect(const QRectF& cell, bool isQQ);
    // Whether a press at `position` (viewport coordinates) hits the check box of the row whose top is
    // rowTop. The area is half-open: x in [21, 41), y in [rowTop + 15, rowTop + 35).
    static bool isInHitArea(const QPointF& position, double rowTop);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool m_isQQ = false;
    CheckButtonCellDelegate* m_delegate = nullptr;
};
