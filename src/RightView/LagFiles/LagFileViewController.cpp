/*
 * Hosts the large-file screen and switches the page between its start view and its list view. The
 * screen asks for each switch through its delegate interface, and both views go to showOnly, so
 * one takes the other's place.
 */
#include "RightView/LagFiles/LagFileViewController.h"

#include "LeftView/PageIds.h"

LagFileViewController::LagFileViewController(const AppServices& app)
    : LagFileViewController(ListFileViewController::Services::from(app))
{
}

LagFileViewController::LagFileViewController(ListFileViewController::Services services) : m_services(std::move(services)) {}

LagFileViewController::~LagFileViewController() = default;

int LagFileViewController::getViewID() { return PageId::LagFile; }

bool LagFileViewController::isCanClick() { return true; }

void LagFileViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    m_listFileVC = std::make_unique<ListFileViewController>(m_services);
    m_listFileVC->setDetagate(this);
    m_listFileVC->loadView(view);
    // The views exist only after the screen's own loadView, so the first switch, to the start
    // view, comes last.
    show(m_listFileVC->aLoadView());
}

void LagFileViewController::show(QWidget* which)
{
    showOnly(which, {m_listFileVC->aLoadView(), m_listFileVC->listView()});
}

QWidget* LagFileViewController::shownView() const
{
    // Before loadView there is no screen, and the answer is null.
    if (!m_listFileVC)
        return nullptr;
    return firstShown({m_listFileVC->aLoadView(), m_listFileVC->listView()});
}

void LagFileViewController::showDetailPage() { show(m_listFileVC->listView()); }

void LagFileViewController::listFileBackButtonAction() { show(m_listFileVC->aLoadView()); }
