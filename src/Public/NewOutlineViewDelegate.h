#pragma once

class QMouseEvent;

// Told by a NewOutlineView about right clicks on its rows.
class NewOutlineViewDelegate
{
public:
    virtual ~NewOutlineViewDelegate() = default;

    // Sent when the right button is released over the list (the name keeps the owners' wording;
    // the press itself is not reported). The event is the release.
    virtual void listRightMouseDown(QMouseEvent* event) = 0;
};
