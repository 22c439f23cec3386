#include "AppDelegate.h"
#include "LeftView/LeftCellItem.h"
#include "LeftView/LeftCellView.h"
#include "LeftView/LeftCellViewCtr.h"
#include "LeftView/LeftView.h"
#include "LeftView/LeftViewCtl.h"
#include "LeftView/PageIds.h"
#include "MainWindow.h"
#include "Platform/PlatformFolders.h"
#include "Platform/SingleInstanceGuard.h"
#include "Program/ProgramServices.h"
#include "Public/CommUti.h"
#include "Public/ReportUrls.h"
#include "RightView/Brower/InternetViewController.h"
#include "RightView/CleanJunker/CleanJunkerViewController.h"
#include "RightView/Duplicate/DuplicateViewController.h"
#include "RightView/FileErase/FileShareController.h"
#include "RightView/LagFiles/LagFileViewController.h"
#include "RightView/QuickLink/HightActionViewController.h"
#include "RightView/QuitApps/TaskManagerViewController.h"
#include "RightView/StarupItems/StartupItemsViewController.h"
#include "RightView/Uninstall/UninstallViewController.h"
#include "Shell/ShellFixture.h"
#include "Tab/StatusBarView.h"
#include "Tab/TabBarWButton.h"
#include "support/FakeHttpClient.h"
#include "support/FakeMountedVolumes.h"
#include "support/FakeUsageIdSource.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestPlatform.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <atomic>

namespace {

// What the pages saw during start-up.
struct StartLog {
    QList<int> loads;              // page ids in the order their views were first asked for
    bool paneBuiltBeforePages = true;
    int darkModeCalls = 0;
};

// A real page that writes down when its view is first asked for, and can be made busy.
template <class Page>
class RecordedPage : public Page
{
public:
    RecordedPage(const AppServices& services, StartLog* log, const std::function<bool()>& paneBuilt)
        : Page(services), m_log(log), m_paneBuilt(paneBuilt)
    {
    }

    QWidget* getView() override
    {
        if (!this->isViewLoaded()) {
            m_log->loads.append(this->getViewID());
            if (!m_paneBuilt())
                m_log->paneBuiltBeforePages = false;
        }
        return Page::getView();
    }
    bool isCanClick() override { return !busy && Page::isCanClick(); }

    bool busy = false;

protected:
    StartLog* m_log;
    std::function<bool()> m_paneBuilt;
};

class RecordedQuickActions : public RecordedPage<HightActionViewController>
{
public:
    using RecordedPage::RecordedPage;
    void changeDarkModeBut() override
    {
        ++m_log->darkModeCalls;
        HightActionViewController::changeDarkModeBut();
    }
};

template <class Page>
PageFactory recorded(StartLog* log, const std::function<bool()>& paneBuilt)
{
    return [=](const AppServices& services) { return std::make_shared<Page>(services, log, paneBuilt); };
}

// The program's ten pages, each writing down in log what it saw.
PageTable recordedPages(StartLog* log, const std::function<bool()>& paneBuilt)
{
    PageTable table;
    table[PageId::CleanJunker] = recorded<RecordedPage<CleanJunkerViewController>>(log, paneBuilt);
    table[PageId::TaskManager] = recorded<RecordedPage<TaskManagerViewController>>(log, paneBuilt);
    table[PageId::Uninstall] = recorded<RecordedPage<UninstallViewController>>(log, paneBuilt);
    table[PageId::Internet] = recorded<RecordedPage<InternetViewController>>(log, paneBuilt);
    table[PageId::Duplicate] = recorded<RecordedPage<DuplicateViewController>>(log, paneBuilt);
    table[PageId::LagFile] = recorded<RecordedPage<LagFileViewController>>(log, paneBuilt);
    table[PageId::FileShare] = recorded<RecordedPage<FileShareController>>(log, paneBuilt);
    table[PageId::StartupItems] = recorded<RecordedPage<StartupItemsViewController>>(log, paneBuilt);
    table[PageId::Disk] = recorded<RecordedPage<DiskViewController>>(log, paneBuilt);
    table[PageId::HightAction] = recorded<RecordedQuickActions>(log, paneBuilt);
    return table;
}

class AppDelegateTest : public ShellTest
{
protected:
    // A volume scan still running must not outlive the volumes it reads.
    ~AppDelegateTest() override { QThreadPool::globalInstance()->waitForDone(5000); }

    // Starts the program's delegate as the program does (without showing the window).
    void launch()
    {
        delegate.loadMainLayout();
        delegate.applicationDidFinishLaunching();
    }

    // The settings file, as the first-launch step finds it.
    QString settingsPath() const
    {
        return PlatformFolders::applicationSupportDirectory() + QStringLiteral("/Pomvex/StringMessage.plist");
    }

    QList<int> selectedCells() const
    {
        QList<int> selected;
        for (const auto& item : delegate.leftViewCtl()->cellObjs()) {
            if (item->cellSelected)
                selected.append(item->cellId);
        }
        return selected;
    }

    // The page the program shows under id, as the delegate registered it.
    template <class Page>
    std::shared_ptr<Page> pageWith(int id) const
    {
        for (const auto& page : ViewMan::returnViewMan()->viewObjs())
            if (page->getViewID() == id)
                return std::dynamic_pointer_cast<Page>(page);
        return nullptr;
    }

    StartLog log;
    FakeMountedVolumes volumes;
    // Every request of the program (the install report of a first launch, the update check, the
    // usage report) goes here, never out to the report host.
    FakeHttpClient http;
    ProgramServices program{shellPlatform({.mounts = &volumes, .http = &http})};
    AppDelegate delegate{program.services(), recordedPages(&log, [this] {
        return delegate.leftViewCtl() && delegate.leftViewCtl()->cellObjs().size() == 10;
    })};
};

} // namespace

TEST_F(AppDelegateTest, StartUpBuildsThePaneThenTheTenPagesInOrderAndShowsOnlyTheJunkCleaner)
{
    launch();

    EXPECT_EQ(log.loads, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(log.paneBuiltBeforePages);
    ASSERT_EQ(ViewMan::returnViewMan()->viewObjs().size(), 10);
    EXPECT_EQ(shownPageIds(), QList<int>{0});
    EXPECT_EQ(selectedCells(), QList<int>{0});
    EXPECT_EQ(delegate.titleLabel()->text(), QStringLiteral("Velmora"));

    // The pane takes the placeholder's place; every page gets the rest of the window.
    QWidget* content = delegate.window()->contentView();
    EXPECT_EQ(delegate.leftViewCtl()->view()->parentWidget(), content);
    EXPECT_EQ(delegate.leftViewCtl()->view()->geometry(), QRect(0, 0, 200, content->height()));
    for (const auto& page : ViewMan::returnViewMan()->viewObjs()) {
        EXPECT_EQ(page->getView()->parentWidget(), content);
        EXPECT_EQ(page->getView()->geometry(), QRect(200, 0, content->width() - 200, content->height()));
    }
    // The placeholder goes once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(delegate.aLeftView(), nullptr);
    EXPECT_EQ(content->findChildren<LeftView*>().size(), 1);

    // The disk page's first scan has started.
    EXPECT_TRUE(spinUntil([&] { return pageWith<DiskViewController>(PageId::Disk)->isCanClick(); }));

    // The offscreen desktop has no status area: no icon, and nothing fails for it.
    ASSERT_NE(delegate.statusBarV(), nullptr);
    EXPECT_EQ(delegate.statusBarV()->trayIcon(), nullptr);
    EXPECT_EQ(delegate.statusBarV()->delegate(), &delegate);
}

TEST_F(AppDelegateTest, EveryPageOfTheProgramsTableAnswersTheIdItIsListedUnder)
{
    const PageTable table = productPageTable();
    for (int id = 0; id < PageId::count; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(table[size_t(id)]);
        const std::shared_ptr<ViewDelegate> page = table[size_t(id)](program.services());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getViewID(), id);
    }
}

TEST_F(AppDelegateTest, APlaceTheTableMakesNoPageForIsSkipped)
{
    PageTable table = recordedPages(&log, [] { return true; });
    table[PageId::Internet] = nullptr;               // no factory
    table[PageId::LagFile] = [](const AppServices&) { return nullptr; }; // a factory that makes nothing
    AppDelegate sparse(program.services(), table);
    sparse.loadMainLayout();

    EXPECT_EQ(log.loads, (QList<int>{0, 1, 2, 4, 6, 7, 8, 9}));
    QList<int> registered;
    for (const auto& page : ViewMan::returnViewMan()->viewObjs())
        registered.append(page->getViewID());
    EXPECT_EQ(registered, (QList<int>{0, 1, 2, 4, 6, 7, 8, 9}));
    EXPECT_EQ(shownPageIds(), QList<int>{0});
    EXPECT_EQ(sparse.createViewWith(-1), nullptr);
    EXPECT_EQ(sparse.createViewWith(PageId::count), nullptr);
    EXPECT_EQ(sparse.createViewWith(PageId::Internet), nullptr);
}

TEST_F(AppDelegateTest, StatusItemSwitchesPagesWithoutAskingTheBusyPage)
{
    launch();
    ASSERT_TRUE(spinUntil([&] { return pageWith<DiskViewController>(PageId::Disk)->isCanClick(); }));
    auto junk = pageWith<RecordedPage<CleanJunkerViewController>>(PageId::CleanJunker);
    ASSERT_TRUE(junk);
    junk->busy = true;

    // A click in the pane is refused while the junk cleaner is busy...
    clickWidget(delegate.leftViewCtl()->cellObjs().at(2)->cellCtl->view());
    EXPECT_EQ(shownPageIds(), QList<int>{0});
    EXPECT_EQ(selectedCells(), QList<int>{0});

    // ...but the status panel's buttons switch all the same.
    delegate.freeUpButtonAction();
    EXPECT_EQ(shownPageIds(), QList<int>{1});
    EXPECT_EQ(selectedCells(), QList<int>{1});
    delegate.optimizeButtonAction();
    EXPECT_EQ(shownPageIds(), QList<int>{0});
    EXPECT_EQ(selectedCells(), QList<int>{0});
}

TEST_F(AppDelegateTest, StatusItemGetsTheStartVolumesNameAndFreeSpace)
{
    auto volume = [](const QString& path, const QString& label, quint64 available) {
        MountedVolume v = FakeMountedVolumes::volume(path, 1ull << 40, available);
        v.label = label;
        return v;
    };
    volumes.setVolumes({volume(QStringLiteral("/boot/efi"), QStringLiteral("EFI"), 100),
                        volume(QStringLiteral("/"), QString(), 1536ull << 20),
                        volume(QStringLiteral("/"), QStringLiteral("System"), 2048)});
    launch();
    StatusBarView* status = delegate.statusBarV();
    status->setSystemName(QStringLiteral("before"));
    status->setSystemFreeSize(QStringLiteral("before"));

    // A click asks the delegate, which reads the program's volume list off the main thread.
    status->mouseDown();
    // Of two volumes at "/", the last one wins.
    ASSERT_TRUE(spinUntil([&] { return status->systemName() == QStringLiteral("System"); }));
    EXPECT_EQ(status->systemFreeSize(), QStringLiteral("2.00 KB"));

    volumes.setVolumes({volume(QStringLiteral("/"), QString(), 1536ull << 20)});
    delegate.getSystemInfo();
    ASSERT_TRUE(spinUntil([&] { return status->systemName() == QStringLiteral("Untitled"); }));
    EXPECT_EQ(status->systemFreeSize(), QStringLiteral("1.50 GB"));

    // Without a start volume there is nothing to pass on; a start volume whose values cannot be
    // read shows no free space.
    volumes.setVolumes({volume(QStringLiteral("/boot/efi"), QStringLiteral("EFI"), 100)});
    delegate.getSystemInfo();
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(status->systemName(), QStringLiteral("Untitled"));
    MountedVolume unread = volume(QStringLiteral("/"), QStringLiteral("Data"), 0);
    unread.valuesRead = false;
    volumes.setVolumes({unread});
    delegate.getSystemInfo();
    ASSERT_TRUE(spinUntil([&] { return status->systemName() == QStringLiteral("Data"); }));
    EXPECT_EQ(status->systemFreeSize(), QString());
}

TEST_F(AppDelegateTest, FirstLaunchRunsOnlyForTheTextZero)
{
    struct Case {
        const char* what;
        QVariant flag; // invalid: the key is missing
        bool runs;
    };
    const Case cases[] = {
        {"text 0", QStringLiteral("0"), true},
        {"number 0", 0, false},
        {"text 1", QStringLiteral("1"), false},
        {"missing", QVariant(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap settings{{QStringLiteral("openNight"), true}};
        if (c.flag.isValid())
            settings.insert(QStringLiteral("IsFristTime"), c.flag);
        CommUti::userStringMessagePlistPath(); // makes the folder
        ASSERT_TRUE(PropertyList::writeFile(settingsPath(), settings));
        const int openedBefore = int(workspace.opened().size());
        FakeHttpClient http;
        ProgramServices services{shellPlatform({.http = &http})};

        AppDelegate first(services.services());
        first.firstLaunchStep();
        AppDelegate second(services.services()); // the next launch
        second.firstLaunchStep();

        const QList<QUrl> opened = workspace.opened().mid(openedBefore);
        const std::optional<QVariantMap> stored = PropertyList::readDictionary(settingsPath());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value(QStringLiteral("openNight")), QVariant(true)); // the rest is kept
        if (c.runs) {
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.velmora.com/welcome"))});
            ASSERT_EQ(http.requests().size(), 1);
            EXPECT_EQ(http.requests().first().url.path(), QStringLiteral("/userinfo.php"));
            EXPECT_EQ(stored->value(QStringLiteral("IsFristTime")), QVariant(QStringLiteral("1")));
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(http.requests().isEmpty());
            EXPECT_EQ(stored->value(QStringLiteral("IsFristTime")), c.flag);
        }
    }
}

TEST_F(AppDelegateTest, FirstLaunchOnAFreshHomeSeedsTheSettingsFromTheResource)
{
    FakeHttpClient http;
    ProgramServices services{shellPlatform({.http = &http})};
    AppDelegate program(services.services());
    program.firstLaunchStep();
    EXPECT_EQ(workspace.opened(), QList<QUrl>{QUrl(QStringLiteral("https://www.velmora.com/welcome"))});
    EXPECT_EQ(http.requests().size(), 1);
    EXPECT_EQ(PropertyList::readDictionary(settingsPath())->value(QStringLiteral("IsFristTime")),
              QVariant(QStringLiteral("1")));
}

TEST_F(AppDelegateTest, TerminationCountsVersionThenSendsTheUsageReport)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    defaults.setObject(ReportUrls::reportHostKey, server.baseUrl());
    // The report as it goes on the wire: through the platform's client, to the loopback server.
    FakeUsageIdSource usageId(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    ProgramServices wired{shellPlatform({.mounts = &volumes, .usageIds = &usageId})};
    AppDelegate terminating(wired.services());
    const QString counters =
        home.writeFile(QStringLiteral("Library/Application Support/com.velmora.tracker/stats.json"),
                       R"({"version": 4, "scan_junk": 2})");

    terminating.applicationWillTerminate();

    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_EQ(server.requestLines().first(),
              QStringLiteral("GET /actioninfo.php?uid=0f1e2d3c4b5a69788796a5b4c3d2e1f0&ptype=Trellisphere&action=all"
                             "&note=%7B%22scan_junk%22%3A2%2C%22version%22%3A5%7D HTTP/1.1"));
    QFile file(counters);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("version")).toInt(), 5);
}

TEST_F(AppDelegateTest, AppearanceChangeRefreshesTheStatusIconAndTheQuickActionsPageOnce)
{
    launch();
    // A desktop switching its theme tells the window in more than one way.
    QEvent theme(QEvent::ThemeChange);
    QCoreApplication::sendEvent(delegate.window(), &theme);
    QEvent palette(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(delegate.window(), &palette);
    EXPECT_TRUE(spinUntil([&] { return log.darkModeCalls > 0; }));
    spinFor(50);
    EXPECT_EQ(log.darkModeCalls, 1);
    EXPECT_FALSE(delegate.statusBarV()->tabBarIconImage().isNull());
}

TEST_F(AppDelegateTest, ReopenBringsBackAMinimisedOrClosedWindow)
{
    launch();
    MainWindow* window = delegate.window();
    window->show();
    window->showMinimized();
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(true));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    window->close(); // the window is hidden (whether the program goes on is not asked here)
    EXPECT_FALSE(window->isVisible());
    delegate.applicationShouldHandleReopen(false);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, AClickOnTheStatusItemBringsTheClosedWindowBack)
{
    launch();
    MainWindow* window = delegate.window();
    window->show();
    window->close();
    ASSERT_FALSE(window->isVisible());

    // The click opens the status panel; its button brings the window back.
    delegate.statusBarV()->mouseDown();
    StatusView* panel = delegate.statusBarV()->statusView();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(delegate.statusBarV()->hidden());
    panel->openMainBut()->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(delegate.statusBarV()->hidden());
}

TEST_F(AppDelegateTest, WithoutAStatusAreaClosingTheWindowQuitsAsTheMenusQuitDoes)
{
    launch();
    // The offscreen desktop has no status area: nothing could bring a closed window back.
    ASSERT_FALSE(delegate.statusItemShown());
    auto junk = pageWith<RecordedPage<CleanJunkerViewController>>(PageId::CleanJunker);
    ASSERT_TRUE(junk);
    junk->busy = true; // a page at work does not keep the program from ending
    QAction* quitAction = nullptr;
    for (QAction* action : delegate.window()->menuButton()->menu()->actions()) {
        if (action->text() == QStringLiteral("退出 Velmora"))
            quitAction = action;
    }
    ASSERT_TRUE(quitAction);
    int quits = 0;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate, [&] { ++quits; });
    // The program never quits merely because its last window closed (main says so).
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const struct {
        const char* how;
        std::function<void()> act;
    } cases[] = {
        {"the menu's quit", [&] { quitAction->trigger(); }},
        {"the close button", [&] { clickWidget(delegate.window()->closeButton()); }},
    };
    for (const auto& c : cases) {
        delegate.window()->show();
        QTimer::singleShot(0, &delegate, c.act);
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failSafe.start(5000);
        const int before = quits;

        EXPECT_EQ(QCoreApplication::exec(), 0) << c.how;
        EXPECT_EQ(quits, before + 1) << c.how;
        EXPECT_FALSE(delegate.window()->isVisible()) << c.how;
    }
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
}

// A page with work on the global queue that runs until the page stops it, as every page stops
// the work it still has running when it goes.
class WorkingPage : public FakePage
{
public:
    explicit WorkingPage(std::atomic<bool>* started) : FakePage(PageId::Duplicate, nullptr, nullptr)
    {
        m_life.runInBackground(
            [stop = m_stop, started] {
                started->store(true);
                while (!stop->load())
                    QThread::msleep(5);
            },
            [] {});
    }
    ~WorkingPage() override { m_stop->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    LifeToken m_life;
};

TEST_F(ShellTest, ClosingTheWindowWhileAPageWorksEndsTheProgramWithoutWaitingForTheWork)
{
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false); // as main has it
    std::atomic<bool> started = false;
    FakeHttpClient http; // the first launch's install report
    PageTable pages;
    pages[PageId::Duplicate] = [&started](const AppServices&) { return std::make_shared<WorkingPage>(&started); };
    ProgramServices services{shellPlatform({.http = &http})};
    auto program = std::make_unique<AppDelegate>(services.services(), pages);
    program->loadMainLayout();
    program->applicationDidFinishLaunching();
    program->window()->show();
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));

    QTimer::singleShot(0, program.get(), [&] { clickWidget(program->window()->closeButton()); });
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    failSafe.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // What main does once the loop has ended: the delegate goes, then the application object,
    // which waits for the global queue.
    program.reset();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
}

TEST_F(AppDelegateTest, MenuLinksOpenTheirPages)
{
    delegate.supportCenterAction();
    delegate.onlineHelp();
    EXPECT_EQ(workspace.opened(), (QList<QUrl>{QUrl(QStringLiteral("https://www.velmora.com/support")),
                                               QUrl(QStringLiteral("https://www.velmora.com/help"))}));
}

TEST(SingleInstanceGuard, ASecondStartAsksTheRunningCopyToShowItself)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("instance"));
    SingleInstanceGuard running(name);
    ASSERT_TRUE(running.becomePrimary());
    int reopened = 0;
    QObject::connect(&running, &SingleInstanceGuard::reopenRequested, [&] { ++reopened; });

    SingleInstanceGuard second(name);
    EXPECT_FALSE(second.becomePrimary());
    QElapsedTimer timer;
    timer.start();
    while (reopened == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reopened, 1);
}
