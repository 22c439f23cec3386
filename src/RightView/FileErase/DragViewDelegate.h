#pragma once

#include <QStringList>

// What a shredder drop area tells the page: paths were dropped on it, or it was clicked.
class DragViewDelegate
{
public:
    virtual ~DragViewDelegate() = default;
    virtual void viewDragAction(const QStringList& paths) = 0;
    virtual void selectFileButtonAction() = 0;
};
