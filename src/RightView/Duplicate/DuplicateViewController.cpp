/*
 * Hosts the duplicate screen as a page and switches between its three views. loadView() creates
 * the screen, registers this page as its delegate and builds the views; viewDidLoad() then shows
 * the start view. After that the screen drives the page through the delegate calls, each of which
 * shows one view and hides the others.
 */
#include "RightView/Duplicate/DuplicateViewController.h"

#include "LeftView/PageIds.h"

DuplicateViewController::DuplicateViewController(const AppServices& app)
    : DuplicateViewController(SameFileDeleteViewController::Services::from(app))
{
}

DuplicateViewController::DuplicateViewController(SameFileDeleteViewController::Services services) : m_services(std::move(services)) {}

DuplicateViewController::~DuplicateViewController() = default;

int DuplicateViewController::getViewID() { return PageId::Duplicate; }

bool DuplicateViewController::isCanClick() { return m_isCanClick; }

// Has to run before any of the switching calls, which use the screen without checking for it.
void DuplicateViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    m_sameFileDeleteVC = std::make_unique<SameFileDeleteViewController>(m_services);
    m_sameFileDeleteVC->setDelegate(this);
    m_sameFileDeleteVC->loadViews(view);
}

void DuplicateViewController::viewDidLoad()
{
    m_isCanClick = true;
    show(m_sameFileDeleteVC->fristView());
}

void DuplicateViewController::show(QWidget* which)
{
    showOnly(which, {m_sameFileDeleteVC->fristView(), m_sameFileDeleteVC->progressageView(),
                     m_sameFileDeleteVC->detailView()});
}

QWidget* DuplicateViewController::shownView() const
{
    // Before loadView() there is no screen, hence no view to report.
    if (!m_sameFileDeleteVC)
        return nullptr;
    return firstShown({m_sameFileDeleteVC->fristView(), m_sameFileDeleteVC->progressageView(),
                       m_sameFileDeleteVC->detailView()});
}

void DuplicateViewController::changeToProgressView() { show(m_sameFileDeleteVC->progressageView()); }

void DuplicateViewController::changeToDetailView() { show(m_sameFileDeleteVC->detailView()); }

void DuplicateViewController::backButtonAction() { show(m_sameFileDeleteVC->fristView()); }
