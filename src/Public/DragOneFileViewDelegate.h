#pragma once

#include <QString>

// Told by a DragOneFileView of a folder dropped on it and of a click on it.
class DragOneFileViewDelegate
{
public:
    virtual ~DragOneFileViewDelegate() = default;
    virtual void viewDragAction(const QString& path) = 0;
    // A click on the view; owners that offer nothing there leave it empty.
    virtual void selectFileButtonAction() {}
};
