#pragma once

#include "LeftView/MouseEvent.h"

#include <QFont>
#include <QPointer>

class LeftCellView;
class LeftCellViewDelegate;
class QLabel;

// The controller of one navigation cell: builds the cell's view ("LeftCellView": icon, title, the
// selected-face title and a selection image that stays hidden), draws the cell's selected or plain
// look, and turns a click into a navigation request.
class LeftCellViewCtr : public MouseEvent
{
public:
    LeftCellViewCtr();
    ~LeftCellViewCtr() override;
    LeftCellViewCtr(const LeftCellViewCtr&) = delete;
    LeftCellViewCtr& operator=(const LeftCellViewCtr&) = delete;

    // The cell's view; the first call builds it and runs awakeFromNib.
    LeftCellView* view();

    // Keeps the item, hands it to the view with this controller as the view's delegate, and shows
    // the item's title.
    void setItem(LeftCellItem* item);
    LeftCellItem* dictItem() const { return m_dictItem; }

    void setDelegate(LeftCellViewDelegate* delegate) { m_delegate = delegate; }
    LeftCellViewDelegate* delegate() const { return m_delegate; }

    // Draws the cell for its item's "CellSelected".
    void refreshCellView();

    // A click on the cell: asks the page registry whether navigation may leave the current page;
    // only then the pane selects this cell and shows its page. A refused click changes nothing.
    void mouseDown(LeftCellItem* item) override;

    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* selectBgImageView() const { return m_selectBgImageView; }
    QLabel* selLabel() const { return m_selLabel; }
    const QFont& normalFont() const { return m_normalFont; }
    const QFont& selectFont() const { return m_selectFont; }

    // The cell's size as its layout gives it.
    static constexpr int kCellWidth = 180;
    static constexpr int kCellHeight = 36;

private:
    void loadView();
    void awakeFromNib();

    // The faces of the plain and the selected title, taken from the layout's two title fields.
    QFont m_normalFont;
    QFont m_selectFont;
    LeftCellItem* m_dictItem = nullptr;
    LeftCellViewDelegate* m_delegate = nullptr;
    QPointer<LeftCellView> m_view;
    QLabel* m_iconImageView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_selectBgImageView = nullptr;
    QLabel* m_selLabel = nullptr;
};
