/*
 * Keeps the pages in one list that is created on first use and walked in registration order to
 * show a page or to ask for permission to leave.
 */
#include "LeftView/ViewMan.h"

#include <QWidget>

ViewMan* ViewMan::returnViewMan()
{
    static ViewMan* const registry = [] {
        auto* made = new ViewMan;
        made->viewInit();
        return made;
    }();
    return registry;
}

void ViewMan::viewInit()
{
    m_viewObjs = QList<std::shared_ptr<ViewDelegate>>();
    m_viewObjs.reserve(10);
}

void ViewMan::addView(std::shared_ptr<ViewDelegate> page)
{
    if (page)
        m_viewObjs.append(std::move(page));
}

void ViewMan::showView(int viewId)
{
    // A page may be registered while this walk runs (nothing does so today); walk a copy.
    const QList<std::shared_ptr<ViewDelegate>> pages = m_viewObjs;
    for (const std::shared_ptr<ViewDelegate>& page : pages) {
        const int pageId = page->getViewID();
        // Asking for the view builds it if needed, so the first showView builds the hidden pages
        // too, and an id no page has hides them all.
        if (QWidget* view = page->getView())
            view->setHidden(pageId != viewId);
    }
}

bool ViewMan::checkCanClick(int /*viewId*/)
{
    const QList<std::shared_ptr<ViewDelegate>> pages = m_viewObjs;
    for (const std::shared_ptr<ViewDelegate>& page : pages) {
        if (!page->isCanClick())
            return false;
    }
    return true;
}
