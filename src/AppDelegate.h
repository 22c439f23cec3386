#pragma once

#include "PageTable.h"
#include "Platform/BackgroundWork.h"
#include "Public/AppServices.h"
#include "Tab/StatusBarViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <memory>

class LeftView;
class LeftViewCtl;
class MainWindow;
class QLabel;
class StatusBarView;
class UpdateWindowController;
class ViewDelegate;

// The application delegate: builds the main window's content (the navigation pane and the pages of
// its page table), gives the window its look, runs the first-launch step, creates the status item,
// serves the application menu and the status item's call-backs, and sends the usage report when
// the program ends. Its pages go with it (taken out of the page registry), each stopping the work
// it still has running. It makes every page from the program's services and talks to the pages
// only through the page protocol. Main thread.
class AppDelegate : public QObject, public StatusBarViewDelegate
{
    Q_OBJECT

public:
    // services are the program's own (main's); pages says how each page is made from them. Tests
    // hand in services and pages of their own.
    explicit AppDelegate(const AppServices& services, PageTable pages = productPageTable());
    ~AppDelegate() override;

    // Sends the one-time install report (the usage id) to the report host and returns at once;
    // nothing waits for or reads the answer.
    void sendInstallRequest();

    // Start-up, in this order: the main layout (the window with its title text, the pane's
    // placeholder and the menu) and its content, then applicationDidFinishLaunching.
    void loadMainLayout();

    // Builds the window's content: the pane, the pages in id order, page 0 shown.
    void awakeFromNib();
    void createLeftView();
    void creatrRightView();
    // The controller of page id, made by the page table; nullptr outside 0 to 9 and where the table
    // makes no page.
    std::shared_ptr<ViewDelegate> createViewWith(int id);

    // The window's look, the tool-tip delay, the first-launch step, the title and the status item.
    void applicationDidFinishLaunching();
    void toolTipManager();
    // When the settings file's "IsFristTime" holds the text "0": opens the install page, sends the
    // install report and stores "1". Anything else leaves everything as it is.
    void firstLaunchStep();
    void addMenuBar();
    // The desktop's appearance changed: the status icon follows it (the quick-actions page follows
    // the same notification itself).
    void darkModeChanged();

    // A second start of the program while this one runs: shows the main window. Answers false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // The main window was closed. Where the status item can bring it back (the desktop has a
    // status area), the program goes on without it; elsewhere nothing could, so the program quits
    // as the menu's quit does.
    void mainWindowClosed();
    // Whether the status item is shown, so that a click on it can bring the window back.
    bool statusItemShown() const;
    // The program ends: counts "version" and sends the usage report (waits at most 2 s).
    void applicationWillTerminate();

    // The application menu.
    void checkUpdateAction();
    void aboutAction();
    void supportCenterAction();
    void onlineHelp();

    // StatusBarViewDelegate. The page switches do not ask the pages first and do not bring the
    // window forward. getSystemInfo reads the start volume (the last volume mounted at "/") from
    // the volume list on the global queue and hands its name ("Untitled" when it has no label)
    // and free space (empty when its values cannot be read) to the status item on the main thread.
    void getSystemInfo() override;
    void showMainWindow() override;
    void freeUpButtonAction() override;
    void optimizeButtonAction() override;

    MainWindow* window() const;
    QLabel* titleLabel() const;
    LeftView* aLeftView() const;
    LeftViewCtl* leftViewCtl() const { return m_leftViewCtl.get(); }
    StatusBarView* statusBarV() const { return m_statusBarV.get(); }
    UpdateWindowController* checkUpdateWindow() const { return m_checkUpdateWindow.get(); }

private:
    void buildMenu();
    void noteAppearanceChange();

    QPointer<MainWindow> m_window;
    QPointer<QLabel> m_titleLabel;
    QPointer<LeftView> m_aLeftView;
    std::unique_ptr<LeftViewCtl> m_leftViewCtl;
    std::unique_ptr<UpdateWindowController> m_checkUpdateWindow;
    std::unique_ptr<StatusBarView> m_statusBarV;
    const AppServices m_services;
    const PageTable m_pages;
    int m_themeObserver = 0;
    bool m_appearanceChangePending = false;
    // Work posted to the main queue after the delegate is gone is dropped; declared last.
    LifeToken m_lifeToken;
};
