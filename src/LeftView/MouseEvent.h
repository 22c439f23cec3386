#pragma once

struct LeftCellItem;

// How a navigation cell's view hands a click to its controller: with the cell's item, not the event.
class MouseEvent
{
public:
    virtual ~MouseEvent() = default;
    virtual void mouseDown(LeftCellItem* item) = 0;
};
