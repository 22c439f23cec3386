#pragma once

#include "LeftView/ViewDelegate.h"

#include <QList>
#include <memory>

// The page registry: holds the ten page controllers for the whole run, shows one page by its id and
// hides the others, and asks the pages whether navigation may leave them now. Main thread only.
class ViewMan
{
public:
    // The one registry, made on the first call and never released.
    static ViewMan* returnViewMan();

    // Starts over with an empty list of pages.
    void viewInit();

    // Appends the page. A null page is ignored; registering a page twice registers it twice.
    void addView(std::shared_ptr<ViewDelegate> page);

    // Hides every registered page's view whose id differs from viewId and shows those whose id
    // equals it. Views are only hidden and shown: nothing is moved, resized or told.
    void showView(int viewId);

    // Asks every page, in registration order, whether navigation may leave it, and answers false
    // at the first that refuses; the pages after it are not asked. viewId is not used: a busy page
    // keeps the user on it whatever was clicked.
    bool checkCanClick(int viewId);

    const QList<std::shared_ptr<ViewDelegate>>& viewObjs() const { return m_viewObjs; }

private:
    ViewMan() = default;

    QList<std::shared_ptr<ViewDelegate>> m_viewObjs;
};
