#pragma once

#include "LeftView/ViewDelegate.h"

#include <QPointer>
#include <QWidget>
#include <initializer_list>

class QObject;

// What every feature page shares: a root view built on the first getView, after which the page's
// own set-up (viewDidLoad) runs once. The page keeps the view until the window that holds it is
// gone; a view that was never placed in a window goes with the page.
class PageViewController : public ViewDelegate
{
public:
    PageViewController() = default;
    ~PageViewController() override;
    PageViewController(const PageViewController&) = delete;
    PageViewController& operator=(const PageViewController&) = delete;

    // Every page's size: the main window beside the navigation pane; the band along its top, under
    // the window's title bar, and the bar of buttons along its bottom that the list pages keep.
    static constexpr int kPageWidth = 800;
    static constexpr int kPageHeight = 640;
    static constexpr int kTopBarHeight = 56;
    static constexpr int kBottomBarHeight = 72;

    QWidget* getView() override;

    // Whether the view has been built (and the page set up).
    bool isViewLoaded() const { return m_view != nullptr; }

protected:
    // Builds the page's widget tree under view. The default leaves the page empty.
    virtual void loadView(QWidget* view);
    // The page's own set-up, once its view exists.
    virtual void viewDidLoad() {}
    // Each time the page's view is shown: switched to, or its window shown again.
    virtual void viewDidAppear() {}

    // For pages that swap whole views: which fills its parent and is shown on top, the other views
    // are hidden (null views are passed over).
    static void showOnly(QWidget* which, std::initializer_list<QWidget*> views);
    // The first of views that is not hidden, or null.
    static QWidget* firstShown(std::initializer_list<QWidget*> views);

private:
    QPointer<QWidget> m_view;
    QPointer<QObject> m_showWatcher; // tells viewDidAppear; goes with the page or the view
    bool m_loaded = false;
};
