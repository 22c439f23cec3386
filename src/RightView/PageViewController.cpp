#include "RightView/PageViewController.h"

PageViewController::~PageViewController()
{
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* PageViewController::getView()
{
    if (!m_loaded) {
        m_loaded = true;
        m_view = new QWidget;
        loadView(m_view);
        viewDidLoad();
    }
    return m_view;
}

void PageViewController::loadView(QWidget*) {}

void PageViewController::showOnly(QWidget* which, std::initializer_list<QWidget*> views)
{
    for (QWidget* view : views) {
        if (!view)
            continue;
        if (view == which) {
            view->setGeometry(0, 0, view->parentWidget()->width(), view->parentWidget()->height());
            view->show();
            view->raise();
        } else {
            view->hide();
        }
    }
}

QWidget* PageViewController::firstShown(std::initializer_list<QWidget*> views)
{
    for (QWidget* view : views)
        if (view && !view->isHidden())
            return view;
    return nullptr;
}
