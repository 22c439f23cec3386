/*
 * Drives a page through three views: start, scanning and result. A scan runs on a worker and comes
 * back to the main thread as a list of entries, which fills the left list; the selected entry's
 * chrArr fills the right one. Check box clicks change those same records, and the clean then works
 * on them. m_isScanning and m_isCleaning keep scans and cleans from overlapping, so a path that
 * sets one must also clear it. loadView has to run before viewDidLoad, which wires up the widgets
 * it made.
 */
#include "RightView/Brower/InternetViewController.h"

#include "Auth/FullDiskAccessViewController.h"
#include "LeftView/PageIds.h"
#include "Public/Colors.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "Public/TextImageButton.h"
#include "RightView/Brower/BroTableModel.h"
#include "RightView/Brower/BroTableView.h"
#include "RightView/Brower/BrowerButtonCell.h"
#include "RightView/Brower/BrowerImageAndTextCell.h"
#include "RightView/Brower/CloseBrowerWindowController.h"
#include "RightView/Brower/Tool/BrowserCategoryTable.h"
#include "RightView/Brower/Tool/BrowserCleaner.h"
#include "RightView/Brower/Tool/BrowserScanner.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTransform>

namespace {

constexpr int kFooterHeight = 88;
constexpr int kLeftWidth = 300;

// Frames as the layout gives them, from the bottom left of the page, turned into Qt's top-left ones.
QRect flipped(int x, int y, int width, int height)
{
    // The bottom edge lies y above the page's bottom, so the top is kPageHeight - y - height: a
    // button 32 high at y 40 starts at kPageHeight - 72.
    return QRect(x, PageViewController::kPageHeight - y - height, width, height);
}

QLabel* makeLabel(QWidget* parent, const QRect& frame, int pixelSize, QFont::Weight weight, Qt::Alignment alignment,
                  const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* makeView(QWidget* parent, const QRect& frame, bool white)
{
    auto* view = new QWidget(parent);
    view->setGeometry(frame);
    if (white) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, Qt::white);
        view->setPalette(palette);
        view->setAutoFillBackground(true);
    }
    return view;
}

} // namespace

InternetViewController::Services InternetViewController::Services::from(const AppServices& app)
{
    Services services;
    services.engine = BrowserCleanerServices::from(app);
    // Copies the workspace pointer, not app, so the callback holds no reference to app once from()
    // has returned. The prompt lives on the stack for just its modal run.
    services.engine.askFullDiskAccess = [workspace = app.workspace] {
        FullDiskAccessViewController prompt(*workspace);
        return prompt.runModal();
    };
    // Prefers the active window; without one it takes the first visible top-level widget, since
    // the test on window stops later ones from replacing it. With no visible window it does
    // nothing.
    services.engine.activateApp = [] {
        QWidget* window = QApplication::activeWindow();
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (!window && topLevel->isVisible())
                window = topLevel;
        }
        if (window) {
            window->raise();
            window->activateWindow();
        }
    };
    services.runCloseDialog = [](CloseBrowerWindowController& dialog) { dialog.runModal(); };
    PzFeatureTracker* usage = app.usage;
    services.logFeatureUse = [usage](const QString& event) { usage->logFeatureUse(event); };
    return services;
}

InternetViewController::InternetViewController(const AppServices& app) : InternetViewController(Services::from(app)) {}

// m_services is declared before m_scanner and so is initialised first. The scanner must be built
// from the member, as the parameter has already been moved from.
InternetViewController::InternetViewController(Services services)
    : m_services(std::move(services)), m_scanner(std::make_shared<BrowserScanner>(m_services.engine))
{
}

InternetViewController::~InternetViewController()
{
    // A worker may still be scanning: it holds its own shared_ptr, so the scanner outlives the
    // page, and the stop flag tells it that the result is no longer wanted.
    m_scanner->setStop(true);
    // The cells belong to the tables and not to the page, so they may live longer; clearing the
    // delegate keeps them from calling a destroyed page.
    if (m_leftCheckCell)
        m_leftCheckCell->setDelegate(nullptr);
    if (m_rightCheckCell)
        m_rightCheckCell->setDelegate(nullptr);
    // The dialog is created without a parent, so no widget tree deletes it. The pointer is null if
    // the page never had to ask, and deleting null does nothing.
    delete m_closeBroWC.data();
}

int InternetViewController::getViewID() { return PageId::Internet; }

bool InternetViewController::isCanClick() { return m_isCanClick; }

// ---- Set-up ----

void InternetViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);

    // The start view.
    m_scanNodeView = makeView(view, QRect(0, 0, kPageWidth, kPageHeight), false);
    QLabel* title = makeLabel(m_scanNodeView, QRect(0, 300, 740, 36), 26, QFont::DemiBold, Qt::AlignCenter,
                              getColor(30, 31, 38, 1));
    title->setText(QStringLiteral("浏览器清理"));
    QStringList labels;
    for (const char* key : {"Browsing History", "Downloads History", "Save Password", "Cookies", "Caches", "Session",
                            "Session Storage", "Local Storage"})
        labels.append(BrowserCategoryTable::labelForKey(QString::fromLatin1(key)));
    QLabel* text = makeLabel(m_scanNodeView, QRect(60, 346, 620, 44), 14, QFont::Normal, Qt::AlignHCenter | Qt::AlignTop,
                             getColor(72, 73, 82, 0.78));
    text->setWordWrap(true);
    text->setText(labels.join(QStringLiteral("、")));
    m_scanButton = new TextImageButton(flipped(310, 164, 120, 32), m_scanNodeView);

    // The busy views.
    m_loadBgView = makeView(view, QRect(0, 0, kPageWidth, kPageHeight), true);
    m_loadAnView = makeView(m_loadBgView, QRect(0, 0, kPageWidth, kPageHeight), false);
    m_loadingView = new QLabel(m_loadAnView);
    // 338 + 32 = 370, the middle of the 740-wide caption placed below.
    m_loadingView->setGeometry(338, 240, 64, 64);
    m_loadingView->setAlignment(Qt::AlignCenter);
    QLabel* scanning = makeLabel(m_loadAnView, QRect(0, 320, 740, 30), 20, QFont::Normal, Qt::AlignCenter,
                                 getColor(30, 31, 38, 1));
    scanning->setText(QStringLiteral("正在扫描…"));
    m_loadingTimer = new QTimer(m_loadAnView);
    m_loadingTimer->setInterval(50);
    // Turns the image 30 degrees every 50 ms, so 12 ticks or about 600 ms make a full turn. Each
    // frame is rotated from the original image, so smoothing losses do not add up. A rotated
    // pixmap has a larger bounding box, and the label's centre alignment keeps it turning on the
    // spot.
    QObject::connect(m_loadingTimer, &QTimer::timeout, m_loadAnView, [this] {
        static int angle = 0;
        angle = (angle + 30) % 360;
        const QPixmap image = imageNamed(QStringLiteral("loading"));
        if (!image.isNull())
            m_loadingView->setPixmap(image.transformed(QTransform().rotate(angle), Qt::SmoothTransformation));
    });

    // The result: a header with the selected entry's name, the two lists, the clean button.
    m_detailBGView = makeView(view, QRect(0, 0, kPageWidth, kTopBarHeight), true);
    m_backHomeButton = new OnlyImageButton(m_detailBGView);
    m_backHomeButton->setGeometry(12, 16, 24, 24);
    m_backHomeButton->setToolTip(QStringLiteral("返回首页"));
    m_nameLabel = makeLabel(m_detailBGView, QRect(48, 12, 620, 32), 16, QFont::DemiBold,
                            Qt::AlignLeft | Qt::AlignVCenter, getColor(51, 51, 51, 1));

    m_subBroScrollView = makeView(view, QRect(0, kTopBarHeight, kPageWidth, kPageHeight - kTopBarHeight), true);
    const int listHeight = kPageHeight - kTopBarHeight - kFooterHeight;
    m_leftTableView = new BroTableView(m_subBroScrollView);
    m_leftTableView->setGeometry(0, 0, kLeftWidth, listHeight);
    m_rightTableView = new BroTableView(m_subBroScrollView);
    // The left list covers x 0 to 299, the divider is the single column at x 300, and this list
    // starts at 301 and takes the rest of the width.
    m_rightTableView->setGeometry(kLeftWidth + 1, 0, kPageWidth - kLeftWidth - 1, listHeight);
    auto* divider = makeView(m_subBroScrollView, QRect(kLeftWidth, 0, 1, listHeight), false);
    // makeView fills the background just for white views, so the divider must switch it on itself
    // for its grey to show.
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, getColor(226, 228, 235, 1));
    divider->setPalette(dividerPalette);

    m_leftModel = new BroTableModel(BroTableModel::Entries, m_leftTableView);
    m_rightModel = new BroTableModel(BroTableModel::Categories, m_rightTableView);
    m_leftTableView->setModel(m_leftModel);
    m_rightTableView->setModel(m_rightModel);
    for (BroTableView* table : {m_leftTableView.data(), m_rightTableView.data()}) {
        table->verticalHeader()->setDefaultSectionSize(BroTableModel::kRowHeight);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->horizontalHeader()->hide();
    }

    // The two cells are kept as members because clickButtonAction tells the lists apart by
    // comparing the sender with them.
    m_leftCheckCell = new BrowerButtonCell(m_leftTableView);
    m_leftTableView->setItemDelegateForColumn(BroTableModel::SelectColumn, m_leftCheckCell);
    auto* entryName = new BrowerImageAndTextCell(m_leftTableView);
    entryName->setIconSize(32, 32);
    entryName->setTitleWidth(160, false);
    m_leftTableView->setItemDelegateForColumn(BroTableModel::NameColumn, entryName);
    m_leftTableView->horizontalHeader()->resizeSection(BroTableModel::SelectColumn, 56);
    // 56 + 244 = 300, so the two columns fill the left list exactly.
    m_leftTableView->horizontalHeader()->resizeSection(BroTableModel::NameColumn, kLeftWidth - 56);

    m_rightCheckCell = new BrowerButtonCell(m_rightTableView);
    m_rightTableView->setItemDelegateForColumn(BroTableModel::SelectColumn, m_rightCheckCell);
    auto* categoryName = new BrowerImageAndTextCell(m_rightTableView);
    categoryName->setIconSize(16, 16);
    categoryName->setTitleWidth(240, false);
    m_rightTableView->setItemDelegateForColumn(BroTableModel::NameColumn, categoryName);
    auto* categorySize = new BrowerImageAndTextCell(m_rightTableView);
    categorySize->setTitleWidth(100, true);
    m_rightTableView->setItemDelegateForColumn(BroTableModel::SizeColumn, categorySize);
    m_rightTableView->horizontalHeader()->resizeSection(BroTableModel::SelectColumn, 56);
    m_rightTableView->horizontalHeader()->resizeSection(BroTableModel::NameColumn, 300);
    m_rightTableView->horizontalHeader()->resizeSection(BroTableModel::SizeColumn, 130);

    // The parent is the page's view and not the list pane, so the button must be shown, hidden and
    // raised separately from the lists.
    m_cleanButton = new TextImageButton(flipped(310, 40, 120, 32), view);
}

// Connects the widgets made by loadView and opens on the start view. Each connection uses the
// sending widget as its context, and the lambdas capture the page itself, so the page must be
// alive whenever a widget can still send a signal.
void InternetViewController::viewDidLoad()
{
    m_isCanClick = true;
    m_leftCheckCell->setDelegate(this);
    m_rightCheckCell->setDelegate(this);

    const auto scanLook = [](TextImageButton* button, const QString& title) {
        button->setFace(TextImageButton::Face::PageAction);
        button->setTextWithName(title);
        button->setEnabled(true);
        button->setButtonEnabled(true);
    };
    scanLook(m_cleanButton, QStringLiteral("清理"));
    QObject::connect(m_cleanButton, &QAbstractButton::clicked, m_cleanButton, [this] { cleanButtonAction(); });
    scanLook(m_scanButton, QStringLiteral("扫描"));
    QObject::connect(m_scanButton, &QAbstractButton::clicked, m_scanButton, [this] { checkOpenBrower(); });

    m_backHomeButton->setImageFromFileNormalName(QStringLiteral("btn_detail_back"), QStringLiteral("btn_detail_back_press"),
                                                 QStringLiteral("btn_detail_back_hover"),
                                                 QStringLiteral("btn_detail_back_disable"));
    m_backHomeButton->setEnabled(true);
    QObject::connect(m_backHomeButton, &QAbstractButton::clicked, m_backHomeButton, [this] { backHomeButtonAction(); });

    QObject::connect(m_leftTableView, &QAbstractItemView::pressed, m_leftTableView,
                     [this](const QModelIndex& index) { selectEntryRow(index.row()); });
    QObject::connect(m_rightTableView, &QAbstractItemView::pressed, m_rightTableView,
                     [this](const QModelIndex& index) { selectCategoryRow(index.row()); });
    showStartView();
}

// ---- View states ----

void InternetViewController::showStartView()
{
    m_scanNodeView->show();
    m_subBroScrollView->hide();
    m_detailBGView->hide();
    m_cleanButton->hide();
    m_loadBgView->hide();
    m_loadAnView->hide();
    m_loadingTimer->stop();
}

void InternetViewController::showScanningView()
{
    m_scanNodeView->hide();
    m_subBroScrollView->hide();
    m_detailBGView->hide();
    m_cleanButton->hide();
    m_loadBgView->show();
    // The result views were created later and would stack above this one; raise() puts the busy
    // view on top of its siblings.
    m_loadBgView->raise();
    m_loadAnView->show();
    m_loadingTimer->start();
}

void InternetViewController::showResultView()
{
    m_loadingTimer->stop();
    m_loadBgView->hide();
    m_loadAnView->hide();
    m_scanNodeView->hide();
    m_subBroScrollView->show();
    m_detailBGView->show();
    m_cleanButton->show();
    // The list pane covers the area where the button sits, so the button has to be brought above
    // it.
    m_cleanButton->raise();
}

void InternetViewController::backHomeButtonAction()
{
    if (m_isCleaning)
        return;
    showStartView();
}

// ---- The scan ----

bool InternetViewController::askToClose(const QList<BrowserProcess>& browsers)
{
    // Cleared before every run, because the dialog is reused and an earlier agreement must not
    // count again. During the run the dialog calls closeBrowerButtonAction, which sets it.
    // runCloseDialog therefore has to block until the dialog is finished.
    m_isClose = false;
    if (!m_closeBroWC) {
        m_closeBroWC = new CloseBrowerWindowController;
        m_closeBroWC->setDelegate(this);
    }
    m_closeBroWC->changeNodeLabelWithStr(QStringLiteral("请关闭") + BrowserProcess::namesText(browsers)
                                         + QStringLiteral("浏览器，重新开始！"));
    m_services.runCloseDialog(*m_closeBroWC);
    return m_isClose;
}

void InternetViewController::closeBrowerButtonAction() { m_isClose = true; }

// Scans at once when no browser runs. Otherwise the user is asked first: a refusal leaves the
// start view up with nothing changed, while agreement sends the running browsers to the cleaner
// and starts the scan after a delay.
void InternetViewController::checkOpenBrower()
{
    if (m_isScanning || m_isCleaning)
        return;
    m_allOpenId = m_scanner->runningBrowsers();
    if (m_allOpenId.isEmpty()) {
        getBrowserArr();
        return;
    }
    if (!askToClose(m_allOpenId))
        return;
    BrowserCleaner(m_services.engine).doAction(m_allOpenId);
    // Holds off further clicks during the delay. The timer must clear the flag just before
    // getBrowserArr, which returns at once while it is set. The scan then starts without checking
    // again whether the browsers have quit. With m_scanNodeView as context, the timer does not
    // fire into a destroyed view.
    m_isScanning = true;
    QTimer::singleShot(m_services.scanDelayMs, m_scanNodeView, [this] {
        m_isScanning = false;
        getBrowserArr();
    });
}

void InternetViewController::getBrowserArr()
{
    if (m_isScanning)
        return;
    m_isScanning = true;
    showScanningView();
    // The old records leave both lists before the worker starts, so nothing from the previous scan
    // can be selected or cleaned meanwhile.
    m_browserArr.clear();
    m_leftModel->setRecords({});
    m_rightModel->setRecords({});
    // The worker captures this shared_ptr and not the page, which may be destroyed while the scan
    // runs. Only the second lambda touches the page, and m_life drops it if the page is gone.
    std::shared_ptr<BrowserScanner> scanner = m_scanner;
    m_life.runInBackground([scanner] { return scanner->getBrowserArr(); },
                           [this](BrowserScanner::Result result) {
                               m_isScanning = false;
                               m_browserArr = std::move(result.browserArr);
                               showResultView();
                               // A new result starts at the first entry: the left list marks row
                               // 0, the right one shows that entry's categories with no row
                               // marked. An empty result gives the right list an empty record
                               // list, as first() may not be called on an empty one.
                               m_broSelectIndex = 0;
                               m_leftModel->setRecords(m_browserArr);
                               m_rightModel->setRecords(m_browserArr.isEmpty() ? BrowerObjList()
                                                                                : m_browserArr.first()->chrArr);
                               m_leftTableView->setRowNum(0);
                               m_rightTableView->setRowNum(-1);
                               changeDetail();
                           });
}

void InternetViewController::changeDetail()
{
    // The index is 0 even after a scan that found nothing, so the size must be checked before
    // at().
    if (m_broSelectIndex >= 0 && m_broSelectIndex < m_browserArr.size())
        m_nameLabel->setText(m_browserArr.at(m_broSelectIndex)->name);
}

void InternetViewController::changeCleanButtonState()
{
    // Looks at the entries alone, not at their categories, and counts every non-zero isSelect. A
    // category click thus affects the button through its entry's isSelect, which is why this runs
    // after clickCheckBox.
    const bool anyChecked = std::any_of(m_browserArr.cbegin(), m_browserArr.cend(),
                                        [](const BrowerObjPtr& entry) { return entry->isSelect != 0; });
    m_cleanButton->setButtonEnabled(anyChecked);
}

void InternetViewController::reloadTables()
{
    m_leftModel->reload();
    m_rightModel->reload();
}

// ---- Lists ----

void InternetViewController::selectEntryRow(int row)
{
    // The row indexes m_browserArr directly, which works because the left model was given that
    // same list in the same order. Clicks during a clean are ignored, so the shown entry stays
    // put.
    if (m_isCleaning || row < 0 || row >= m_browserArr.size())
        return;
    m_broSelectIndex = row;
    m_leftTableView->setRowNum(row);
    m_rightModel->setRecords(m_browserArr.at(row)->chrArr);
    // The marked row belonged to the previous entry's categories and would point at an unrelated
    // one here.
    m_rightTableView->setRowNum(-1);
    reloadTables();
    changeDetail();
}

void InternetViewController::selectCategoryRow(int row)
{
    if (m_isCleaning)
        return;
    m_rightTableView->setRowNum(row);
    changeDetail();
}

void InternetViewController::clickButtonAction(CheckButtonCell* cell, const QModelIndex& index)
{
    if (m_isCleaning)
        return;
    BrowerObjPtr record;
    // A row number alone does not say which list was clicked, so the sending cell picks the model.
    // An unknown cell leaves record null and the click is dropped.
    if (cell == m_leftCheckCell)
        record = m_leftModel->recordAt(index.row());
    else if (cell == m_rightCheckCell)
        record = m_rightModel->recordAt(index.row());
    if (!record)
        return;
    BrowerObj::clickCheckBox(*record);
    // Both lists are redrawn because the right one shows children of an entry in the left one, and
    // a click on either side can concern both.
    reloadTables();
    changeCleanButtonState();
}

// ---- The clean ----

void InternetViewController::setControlsEnabled(bool enabled)
{
    for (QWidget* control : {static_cast<QWidget*>(m_cleanButton.data()), static_cast<QWidget*>(m_backHomeButton.data()),
                             static_cast<QWidget*>(m_scanButton.data()), static_cast<QWidget*>(m_leftTableView.data()),
                             static_cast<QWidget*>(m_rightTableView.data())})
        control->setEnabled(enabled);
}

// Asks to close the browsers concerned, closes them, cleans, and then frees the page again. After
// the flags are set there is no early return: a refusal just skips the clean, so the last three
// lines always undo the lock. A new exit in between would leave the page disabled and navigation
// blocked.
void InternetViewController::cleanButtonAction()
{
    // The waits below keep the main loop running: a second click, the back button or a scan must
    // not start anything meanwhile.
    if (m_isCleaning || m_isScanning)
        return;
    m_isCleaning = true;
    m_isCanClick = false;
    setControlsEnabled(false);
    m_services.logFeatureUse(QStringLiteral("browser_clean"));

    BrowserCleaner cleaner(m_services.engine);
    m_allOpenId = cleaner.browsersToClose(m_browserArr);
    // Local copies keep these lists unchanged while the waits run the main loop, whatever happens
    // to the members.
    const QList<BrowserProcess> toClose = m_allOpenId;
    const BrowerObjList entries = m_browserArr;
    // Stays true when there is nothing to close, so the clean then goes ahead without a question.
    // Browsers that did not quit are passed on in stillRunning and do not stop the clean here.
    bool goOn = true;
    QList<BrowserProcess> stillRunning;
    if (!toClose.isEmpty()) {
        goOn = askToClose(toClose);
        if (goOn)
            stillRunning = cleaner.closeBrowsers(toClose);
    }
    if (goOn) {
        const BrowserCleaner::Result result = cleaner.cleanBrowerFiles(entries, stillRunning);
        // A stopped clean leaves the button and the lists as they were, so the user can start it
        // again with the same choice.
        if (!result.stopped) {
            m_cleanButton->setButtonEnabled(false);
            reloadTables();
        }
    }
    setControlsEnabled(true);
    m_isCleaning = false;
    m_isCanClick = true;
}
