/*
 * Builds the main window, fills it with the navigation pane and the pages, and afterwards routes
 * menu, tray and appearance events. loadMainLayout makes the window, a placeholder pane, the title
 * and the menu, then awakeFromNib puts in the real pane and registers the pages with the shared
 * ViewMan. applicationDidFinishLaunching uses the window and the title label without a check, so
 * it has to run after that. Appearance events from the window are merged into one themeChanged
 * notification, which comes back through the observer set in addMenuBar and refreshes the tray
 * icon.
 */
#include "AppDelegate.h"

#include "About/KwPreferenceWindowController.h"
#include "About/UpdateWindowController.h"
#include "LeftView/LeftView.h"
#include "LeftView/LeftViewCtl.h"
#include "LeftView/PageIds.h"
#include "LeftView/ViewMan.h"
#include "MainWindow.h"
#include "Platform/HttpClient.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"
#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/LinkUrl.h"
#include "Public/PzFeatureTracker.h"
#include "Public/ReportUrls.h"
#include "Public/TemplateImage.h"
#include "Platform/MountedVolumes.h"
#include "Public/KwDiskVolums.h"
#include "Tab/StatusBarView.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int installReportTimeoutMs = 15000;
}

namespace {

// The application's style with tool tips that appear at once.
class ImmediateToolTipStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // Answers 0 for the wake-up delay alone and passes the other hints to the wrapped style, which
    // keeps its look.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Where the white backdrop begins: the width of the navigation pane.
constexpr int kBackdropX = 200;

// Has to match the key in the settings file letter for letter. Under another spelling the lookup
// yields an invalid QVariant and firstLaunchStep returns without doing anything.
const QString kIsFirstTimeKey = QStringLiteral("IsFristTime");

} // namespace

// Stores its arguments and builds nothing: window(), titleLabel() and aLeftView() answer null
// until loadMainLayout has run.
AppDelegate::AppDelegate(const AppServices& services, PageTable pages) : m_services(services), m_pages(std::move(pages)) {}

AppDelegate::~AppDelegate()
{
    // The observer's lambda holds this, so it is removed before anything is torn down. 0 means
    // addMenuBar never ran and there is nothing to remove.
    if (m_themeObserver)
        m_services.notifications->removeObserver(m_themeObserver);
    // The status item is a member and so outlives this body; without the reset it could still call
    // a delegate that is half destroyed.
    if (m_statusBarV)
        m_statusBarV->setDelegate(nullptr);
    // The QPointer reads null if the window is already gone, and deleting null does nothing.
    delete m_window.data();
    // The pages go with the delegate that made them: each stops the work it still has running, so
    // the program's end does not wait for a search to finish.
    ViewMan::returnViewMan()->viewInit();
}

MainWindow* AppDelegate::window() const { return m_window; }
QLabel* AppDelegate::titleLabel() const { return m_titleLabel; }
LeftView* AppDelegate::aLeftView() const { return m_aLeftView; }

void AppDelegate::sendInstallRequest()
{
    const QUrl url = ReportUrls::installRequestUrl(*m_services.defaults, m_services.usage->getOrCreateUID());
    if (!url.isValid())
        return;
    m_services.http->get(url, installReportTimeoutMs, nullptr);
}

// ---- Start-up ----

void AppDelegate::loadMainLayout()
{
    m_window = new MainWindow;
    QWidget* content = m_window->contentView();

    // Only holds the place: createLeftView copies its geometry to the real pane and then discards
    // it.
    m_aLeftView = new LeftView(content);
    m_aLeftView->setGeometry(0, 0, LeftViewCtl::kPaneWidth, content->height());

    m_titleLabel = new QLabel(content);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Centres the title over the page area and not over the whole window: in a content 900 wide
    // the label runs from x 200 to 900.
    m_titleLabel->setGeometry(kBackdropX, 0, content->width() - kBackdropX, 40);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(titleFont);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, getColor(102, 102, 102, 1));
    m_titleLabel->setPalette(titlePalette);
    // Clicks on the title go to the window, which moves it.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    buildMenu();
    connect(m_window, &MainWindow::appearanceChanged, this, &AppDelegate::noteAppearanceChange);
    // Queued: the window may be closing because the program is quitting already.
    connect(m_window, &MainWindow::closed, this, &AppDelegate::mainWindowClosed, Qt::QueuedConnection);

    // Has to come last, as it needs the window and reads the placeholder's geometry.
    awakeFromNib();
}

void AppDelegate::buildMenu()
{
    // The window owns the menu and the menu owns its actions, so nothing here needs deleting.
    auto* menu = new QMenu(m_window);
    connect(menu->addAction(QStringLiteral("检查更新…")), &QAction::triggered, this, &AppDelegate::checkUpdateAction);
    connect(menu->addAction(QStringLiteral("关于 Velmora")), &QAction::triggered, this, &AppDelegate::aboutAction);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("支持中心")), &QAction::triggered, this, &AppDelegate::supportCenterAction);
    connect(menu->addAction(QStringLiteral("在线帮助")), &QAction::triggered, this, &AppDelegate::onlineHelp);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("退出 Velmora")), &QAction::triggered, qApp, &QCoreApplication::quit);
    m_window->menuButton()->setMenu(menu);
}

void AppDelegate::awakeFromNib()
{
    createLeftView();
    creatrRightView();
    // Comes after creatrRightView, because the page has to be registered before it can be shown.
    ViewMan::returnViewMan()->showView(PageId::CleanJunker);
    // The pane and the page views joined the content after the title label and so lie above it.
    // Without these two calls they would cover the title and the window's controls.
    m_titleLabel->raise();
    m_window->raiseTitleBarControls();
}

void AppDelegate::createLeftView()
{
    m_leftViewCtl = std::make_unique<LeftViewCtl>();
    LeftView* pane = m_leftViewCtl->view();
    QWidget* content = m_window->contentView();
    // Falls back to the standard width at full height when no placeholder was laid out.
    const QRect frame = m_aLeftView ? m_aLeftView->geometry() : QRect(0, 0, LeftViewCtl::kPaneWidth, content->height());
    pane->setParent(content);
    pane->setGeometry(frame);
    pane->show();
    if (m_aLeftView) {
        // Out of the window now; it goes once start-up is over (the pages still read its width).
        m_aLeftView->hide();
        m_aLeftView->setParent(nullptr);
        m_aLeftView->deleteLater();
    }
}

void AppDelegate::creatrRightView()
{
    QWidget* content = m_window->contentView();
    const QRect bounds = content->rect();
    const int paneWidth = m_aLeftView ? m_aLeftView->width() : LeftViewCtl::kPaneWidth;
    // The page area is what the pane leaves over: a pane 200 wide in a content of 900 x 600 gives
    // (200, 0, 700, 600).
    const QRect pageFrame(paneWidth, bounds.y(), bounds.width() - paneWidth, bounds.height());
    for (int id = 0; id < PageId::count; ++id) {
        std::shared_ptr<ViewDelegate> page = createViewWith(id);
        if (!page)
            continue;
        // A page without a view is still registered below; it just has nothing to place.
        if (QWidget* view = page->getView()) {
            view->setParent(content);
            view->setGeometry(pageFrame);
            view->show();
        }
        ViewMan::returnViewMan()->addView(page);
    }
}

std::shared_ptr<ViewDelegate> AppDelegate::createViewWith(int id)
{
    // The range is tested before the cast, since a negative id would turn into a huge index. An
    // empty table entry is caught here too, because calling an empty function would throw.
    if (id < 0 || id >= PageId::count || !m_pages[size_t(id)])
        return nullptr;
    return m_pages[size_t(id)](m_services);
}

// ---- After launching ----

void AppDelegate::applicationDidFinishLaunching()
{
    m_window->applyLook();

    QWidget* content = m_window->contentView();
    // Behind everything: the window's own see-through material, then the white backdrop under
    // the pages.
    auto* white = new QWidget(content);
    white->setGeometry(kBackdropX, content->rect().y(), content->width() - kBackdropX, content->height());
    white->setAutoFillBackground(true);
    QPalette whitePalette = white->palette();
    whitePalette.setColor(QPalette::Window, Qt::white);
    white->setPalette(whitePalette);
    white->lower();
    white->show();

    auto* material = new QWidget(content);
    material->setGeometry(content->rect());
    material->setAutoFillBackground(true);
    QPalette materialPalette = material->palette();
    materialPalette.setColor(QPalette::Window, getColor(240, 240, 245, 0.96));
    material->setPalette(materialPalette);
    // Lowered after the white backdrop and therefore beneath it. In the other order this nearly
    // opaque layer would cover the white.
    material->lower();
    material->show();

    toolTipManager();
    firstLaunchStep();
    m_titleLabel->setText(QStringLiteral("Velmora"));
    addMenuBar();
}

void AppDelegate::toolTipManager()
{
    // Given a name, the proxy creates a base style of its own and does not depend on the style
    // object being replaced. The application takes ownership of the new style.
    QApplication::setStyle(new ImmediateToolTipStyle(QApplication::style()->name()));
}

void AppDelegate::firstLaunchStep()
{
    const QString path = CommUti::stringMessagePlistPath(*m_services.files);
    // Settings that cannot be read count as "not the first launch", so nothing is opened or sent.
    std::optional<QVariantMap> settings = PropertyList::readDictionary(path);
    if (!settings)
        return;
    const QVariant flag = settings->value(kIsFirstTimeKey);
    // Only the text "0" means the first launch; a number 0 does not.
    if (flag.typeId() != QMetaType::QString || flag.toString() != QLatin1String("0"))
        return;
    // A missing link skips only the page; the report is still sent and the flag still stored.
    if (const std::optional<QString> link = LinkUrl::GetUrl(*m_services.defaults, QStringLiteral("InstallURL")))
        m_services.workspace->openUrl(QUrl(*link));
    sendInstallRequest();
    // The whole dictionary is written back, so the other settings survive. On the next start the
    // flag reads "1", fails the comparison with "0" above and ends the step there.
    settings->insert(kIsFirstTimeKey, QStringLiteral("1"));
    PropertyList::writeFile(path, *settings); // a failed write runs the step again next time
}

void AppDelegate::addMenuBar()
{
    // The returned id is kept for the destructor, since the lambda captures this.
    m_themeObserver = m_services.notifications->addObserver(
        NotificationCenter::themeChanged, [this](const QVariant&, const QVariantMap&) { darkModeChanged(); });
    m_statusBarV = std::make_unique<StatusBarView>(StatusBarView::Services::from(m_services));
    m_statusBarV->setTabBarIconImage(imageNamed(QStringLiteral("menuBar")));
    // From here on the status item's clicks arrive at the call-backs at the end of this class.
    m_statusBarV->setDelegate(this);
    m_statusBarV->changeTabarIconImage();
}

void AppDelegate::noteAppearanceChange()
{
    // One change of appearance reaches the window as several events; announce it once.
    if (m_appearanceChangePending)
        return;
    // The first event of a burst sets the flag and schedules the post for the next turn of the
    // event loop; three events in a row thus give one notification. The flag is cleared before
    // posting, so a change that an observer causes is announced again. With this as context, the
    // timer is dropped if the delegate goes first.
    m_appearanceChangePending = true;
    QTimer::singleShot(0, this, [this] {
        m_appearanceChangePending = false;
        m_services.notifications->post(NotificationCenter::themeChanged);
    });
}

void AppDelegate::darkModeChanged()
{
    // The observer is registered before the status item is created, hence the check.
    if (m_statusBarV) {
        m_statusBarV->setTabBarIconImage(imageNamed(QStringLiteral("menuBar")));
        m_statusBarV->changeTabarIconImage();
    }
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/)
{
    showMainWindow();
    return false;
}

void AppDelegate::mainWindowClosed()
{
    // The call is queued, so things may have changed since the close: the window may be deleted,
    // which the QPointer shows as null, or visible again.
    if (!m_window || m_window->isVisible() || statusItemShown())
        return;
    QCoreApplication::quit();
}

bool AppDelegate::statusItemShown() const
{
    // Asked afresh at each call, because a desktop's status area can come and go while the program
    // runs.
    return m_statusBarV && m_statusBarV->trayIcon() && QSystemTrayIcon::isSystemTrayAvailable();
}

void AppDelegate::applicationWillTerminate()
{
    // Counted before sending, so that this run's entry is part of the report.
    m_services.usage->logFeatureUse(QStringLiteral("version"));
    m_services.usage->sendActionRequest();
}

// ---- Application menu ----

namespace {

void activateMainWindow(QWidget* window)
{
    // Brings the window back to the front after a dialog, but leaves a hidden one hidden, unlike
    // showMainWindow.
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
}

void openLink(Workspace& workspace, const UserDefaults& defaults, const QString& key)
{
    // Without a link for the key the menu entry does nothing.
    if (const std::optional<QString> link = LinkUrl::GetUrl(defaults, key))
        workspace.openUrl(QUrl(*link));
}

} // namespace

void AppDelegate::checkUpdateAction()
{
    // Built at the first use and kept for later ones, whereas aboutAction builds its window anew
    // each time.
    if (!m_checkUpdateWindow)
        m_checkUpdateWindow = std::make_unique<UpdateWindowController>(*m_services.http, *m_services.workspace, *m_services.defaults);
    m_checkUpdateWindow->runModal();
    activateMainWindow(m_window);
}

void AppDelegate::aboutAction()
{
    KwPreferenceWindowController about(*m_services.workspace, *m_services.defaults);
    about.runModal();
    activateMainWindow(m_window);
}

void AppDelegate::supportCenterAction() { openLink(*m_services.workspace, *m_services.defaults, QStringLiteral("SupportTeam")); }

void AppDelegate::onlineHelp() { openLink(*m_services.workspace, *m_services.defaults, QStringLiteral("OnlineHelp")); }

// ---- Status item call-backs ----

void AppDelegate::getSystemInfo()
{
    if (!m_services.volumes || !m_statusBarV)
        return;
    struct StartVolume {
        bool found = false;
        QString name;
        QString freeSize;
    };
    // The first lambda runs off the main thread and therefore captures the volume list and not
    // this. The second touches the status item and runs on the main thread, through the life
    // token.
    m_lifeToken.runInBackground(
        [volumes = m_services.volumes] {
            // Of several volumes at "/", the last one is the start volume.
            StartVolume start;
            for (const MountedVolume& volume : volumes->mountedVolumes()) {
                if (volume.path != QLatin1String("/"))
                    continue;
                start.found = true;
                start.name = volume.label.isEmpty() ? QStringLiteral("Untitled") : volume.label;
                start.freeSize = volume.valuesRead ? CommUti::longlongConvertVolSpace(qint64(volume.availableBytes)) : QString();
            }
            return start;
        },
        [this](const StartVolume& start) {
            // The status item is checked again because time has passed. With no volume at "/" the
            // name and size shown before stay.
            if (!start.found || !m_statusBarV)
                return;
            m_statusBarV->setSystemName(start.name);
            m_statusBarV->setSystemFreeSize(start.freeSize);
        });
}

void AppDelegate::showMainWindow()
{
    if (!m_window)
        return;
    // show() alone would leave a minimised window minimised. The test keeps showNormal away from a
    // maximised window, which it would shrink.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AppDelegate::optimizeButtonAction()
{
    // The pane's selection and the page shown are set by separate calls, so both have to name the
    // same page.
    if (m_leftViewCtl)
        m_leftViewCtl->setSelectCellWithID(PageId::CleanJunker);
    ViewMan::returnViewMan()->showView(PageId::CleanJunker);
}

void AppDelegate::freeUpButtonAction()
{
    // As in optimizeButtonAction, selection and page are switched together; before createLeftView
    // has run there is no pane to update.
    if (m_leftViewCtl)
        m_leftViewCtl->setSelectCellWithID(PageId::TaskManager);
    ViewMan::returnViewMan()->showView(PageId::TaskManager);
}
