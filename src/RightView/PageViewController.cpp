/*
 * Builds a page's root view on demand. The first getView creates the widget, fills it, runs the
 * page's set-up and then starts relaying show events; later calls return the same pointer. At the
 * end the page deletes just a view that has no parent.
 */
#include "RightView/PageViewController.h"

#include <QEvent>
#include <functional>

namespace {

// Hears the view's show events for its page.
class ShowWatcher : public QObject
{
public:
    ShowWatcher(QWidget* view, std::function<void()> shown) : QObject(view), m_shown(std::move(shown))
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show)
            m_shown();
        return false;
    }

private:
    std::function<void()> m_shown;
};

} // namespace

PageViewController::~PageViewController()
{
    // The view may outlive the page in its window: it tells nobody any more.
    delete m_showWatcher.data();
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* PageViewController::getView()
{
    if (!m_loaded) {
        // Set before the hooks run, so a getView from inside loadView or viewDidLoad returns the
        // view being built.
        m_loaded = true;
        m_view = new QWidget;
        loadView(m_view);
        viewDidLoad();
        m_showWatcher = new ShowWatcher(m_view, [this] { viewDidAppear(); });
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
    // isHidden, unlike isVisible, stays false for a view whose parent is not shown yet.
    for (QWidget* view : views)
        if (view && !view->isHidden())
            return view;
    return nullptr;
}
