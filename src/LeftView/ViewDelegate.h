#pragma once

#include "LeftView/PageIds.h"

class QWidget;

// The page protocol: every feature page of the main window answers these three, and the page
// registry and the navigation pane reach the pages only through them.
class ViewDelegate
{
public:
    virtual ~ViewDelegate() = default;

    // The page's root view. The first call builds it, so the page's own set-up runs then.
    virtual QWidget* getView() = 0;
    // The page's fixed id, 0 to 9 (PageId): its place in the navigation pane.
    virtual int getViewID() = 0;
    // Whether the user may leave the current page for another one now. A page may do work when it
    // is asked.
    virtual bool isCanClick() = 0;
};
