#pragma once

struct LeftCellItem;

// How a navigation cell's controller asks the pane to select its cell and show its page.
class LeftCellViewDelegate
{
public:
    virtual ~LeftCellViewDelegate() = default;
    virtual void selectCellView(LeftCellItem* item) = 0;
};
