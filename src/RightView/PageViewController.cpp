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
