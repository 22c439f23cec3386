/*
 * Runs the duplicate screen from choosing a folder to showing the result. A chosen or dropped
 * folder goes through updatePathString() and searchBtnClicked() to startSearch(), which runs a
 * fresh search front end in the background while a timer polls it for progress. searchFinished()
 * then hands the tree to m_result, and delayBtnChangeStateTime() asks the delegate for the detail
 * view. At most one search worker runs at a time, and m_generation numbers the searches so that
 * late callbacks of a replaced one are recognised and dropped.
 */
#include "RightView/Duplicate/SameFileDeleteViewController.h"

#include "Public/CheckBoxImage.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformFolders.h"
#include "Public/AppServices.h"
#include "Public/PathToolTip.h"
#include "Public/CProgressView.h"
#include "Public/CommUti.h"
#include "Public/NewOutlineView.h"
#include "Public/OnlyImageButton.h"
#include "Public/TemplateImage.h"
#include "Public/TextImageButton.h"
#include "RightView/Duplicate/Animation.h"
#include "Public/DragOneFileView.h"
#include "RightView/Duplicate/DuplicateOutlineModel.h"
#include "RightView/Duplicate/DuplicatePathCell.h"
#include "RightView/Duplicate/DuplicationLeftCell.h"
#include "Public/MarkSureDeleteWC.h"
#include "RightView/Duplicate/SameFileDeleteViewControllerDelegate.h"
#include "RightView/PageViewController.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>

namespace {

// The screen fills its page and lays out its bars as the pages do.
using Page = PageViewController;

constexpr int kLeftWidth = 198;

} // namespace

SameFileDeleteViewController::Services SameFileDeleteViewController::Services::from(const AppServices& app)
{
    Services services;
    services.homeFolder = PlatformFolders::homeDirectory();
    // Each call makes a new front end, so no progress or stop request carries over from an earlier
    // search. The lambdas capture copies and do not refer to app itself.
    services.makeFrontEnd = [search = duplicateFind::Services::from(app)] {
        return std::make_shared<DuplicateFilesOpt>(search);
    };
    services.deletionServices = [deletion = DuplicateDeletion::Services::from(app)] { return deletion; };
    services.workspace = app.workspace;
    services.usage = app.usage;
    services.alerts = app.alerts;
    services.notifications = app.notifications;
    services.chooseFolder = &DragOneFileView::chooseFolder;
    services.confirmDelete = [usage = app.usage](QWidget* parent, MarkSureDeleteWCDelegate* delegate) {
        MarkSureDeleteWC::runModal(parent, delegate, *usage);
    };
    return services;
}

// The notification centre must be set, as it is dereferenced here. It is taken from m_services
// because the parameter has already been moved from, so m_services has to be initialised first.
SameFileDeleteViewController::SameFileDeleteViewController(SameFileDeleteViewController::Services services)
    : m_services(std::move(services)),
      m_notifications(*m_services.notifications)
{
    m_searchPath = m_services.homeFolder;
    m_newTimer.setInterval(m_services.pollMs);
    // No context object is needed: the timer is a member, so the connection ends together with
    // this object.
    QObject::connect(&m_newTimer, &QTimer::timeout, [this] { getPathForSreachDuplicate(); });
}

SameFileDeleteViewController::~SameFileDeleteViewController()
{
    // The observer's lambda captures this, so it must be gone before the object is.
    if (m_refViewToken)
        m_notifications.removeObserver(m_refViewToken);
    // The widgets belong to their Qt parents and may outlive this object, so their pointers back
    // to it are cleared.
    if (m_checkCell)
        m_checkCell->setDelegate(nullptr);
    if (m_outline)
        m_outline->setADelegate(nullptr);
    if (m_dragView)
        m_dragView->setDelegate(nullptr);
    // The worker holds its own reference to the front end, so it can still use it while it winds
    // down.
    if (m_duplicateOpt)
        m_duplicateOpt->stopSearch();
    if (m_bStopDelTask)
        m_bStopDelTask->store(true);
}

QList<DuplicationLeftCell*> SameFileDeleteViewController::allViewArr() const
{
    // Keeps the order in which loadViews() appended the cells, so a position in the list is a
    // segment number.
    QList<DuplicationLeftCell*> cells;
    for (const auto& cell : m_allViewArr)
        cells << cell.data();
    return cells;
}

// ---- Set-up ----

void SameFileDeleteViewController::loadViews(QWidget* parent)
{
    // The start view.
    m_fristView = new QWidget(parent);
    // All three views are siblings of full page size laid over one another; the progress and
    // detail views start hidden so that only this one is seen.
    m_fristView->setObjectName(QStringLiteral("fristView"));
    m_fristView->setGeometry(0, 0, Page::kPageWidth, Page::kPageHeight);
    m_dragView = new DragOneFileView(m_fristView);
    m_dragView->setGeometry(200, 110, 400, 260);
    m_dragView->setDelegate(this);
    m_addFileBut = new TextImageButton(QRect(340, 400, 120, 32), m_fristView);
    m_addFileBut->setFace(TextImageButton::Face::PageAction);
    m_addFileBut->setTextWithName(QStringLiteral("添加"));
    QObject::connect(m_addFileBut, &TextImageButton::clicked, m_addFileBut, [this] { clickScanBtn(); });

    // The progress view.
    m_progressageView = new QWidget(parent);
    m_progressageView->setObjectName(QStringLiteral("progressageView"));
    m_progressageView->setGeometry(0, 0, Page::kPageWidth, Page::kPageHeight);
    m_progressageView->hide();
    m_imageView = new QLabel(m_progressageView);
    m_imageView->setGeometry(340, 110, 120, 120);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_nameTextStr = new QLabel(m_progressageView);
    m_nameTextStr->setGeometry(80, 250, 640, 40);
    m_nameTextStr->setAlignment(Qt::AlignCenter);
    // File paths may contain characters such as "<", which plain text shows literally instead of
    // reading them as markup.
    m_nameTextStr->setTextFormat(Qt::PlainText);
    m_progressView = new CProgressView(m_progressageView);
    m_progressView->setGeometry(200, 310, 400, 4);
    m_progressView->changeProgressValue(0);
    m_animation = new Animation(m_progressageView);
    m_animation->setGeometry(200, 330, 400, 8);
    // The animation and the poll timer both lead to getPrograss(); showPrograssValue() refuses
    // smaller values, so neither can move the bar backwards.
    m_animation->setTarget([this] { getPrograss(); });
    m_stopScanBtn = new QPushButton(QStringLiteral("停止"), m_progressageView);
    m_stopScanBtn->setGeometry(350, 380, 100, 32);
    QObject::connect(m_stopScanBtn, &QPushButton::clicked, m_stopScanBtn, [this] { stopScanBtnClicked(); });

    // The detail view.
    m_detailView = new QWidget(parent);
    m_detailView->setObjectName(QStringLiteral("detailView"));
    m_detailView->setGeometry(0, 0, Page::kPageWidth, Page::kPageHeight);
    m_detailView->hide();
    m_backToHome = new OnlyImageButton(m_detailView);
    m_backToHome->setGeometry(16, 14, 28, 28);
    m_backToHome->setImageFromFileNormalName(QStringLiteral("btn_detail_back"), QStringLiteral("btn_detail_back_press"),
                                             QStringLiteral("btn_detail_back_hover"), QStringLiteral("btn_detail_back_disable"));
    QObject::connect(m_backToHome, &QAbstractButton::clicked, m_backToHome, [this] { backButtonAction(); });
    m_titleLabel = new QLabel(m_detailView);
    m_titleLabel->setGeometry(60, 14, Page::kPageWidth - 120, 28);
    m_titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_titleLabel->setTextFormat(Qt::RichText);
    // The label is rich text, so the path is escaped: a folder "a&b" is set as "a&amp;b".
    // updatePathString() has to do the same.
    m_titleLabel->setText(m_searchPath.toHtmlEscaped());

    for (int segment = 0; segment < DuplicateResult::segmentCount; ++segment) {
        const QString icon = segment == 0 ? QStringLiteral("Folder") : QStringLiteral("MultipleDocuments");
        // Height and step are both 39, so the cells touch: segment 2 starts 78 pixels below
        // segment 0. The segment number doubles as the row number a click reports.
        auto* cell = new DuplicationLeftCell(QRect(0, Page::kTopBarHeight + 8 + segment * 39, kLeftWidth, 39),
                                             imageNamed(icon), m_result.segmentName(segment), QStringLiteral("0.0KB"),
                                             segment, m_notifications, m_detailView);
        m_allViewArr << cell;
    }
    // One observer serves all cells. The token is kept for the destructor, which needs it to
    // unregister.
    m_refViewToken = m_notifications.addObserver(
        QStringLiteral("refViewBgColor"), [this](const QVariant& object, const QVariantMap&) {
            const QVariantMap info = object.toMap();
            if (info.contains(QStringLiteral("rowNum")))
                segmentSelect(info.value(QStringLiteral("rowNum")).toInt());
        });

    m_outline = new NewOutlineView(m_detailView);
    m_outline->setGeometry(kLeftWidth + 2, Page::kTopBarHeight, Page::kPageWidth - kLeftWidth - 2,
                           Page::kPageHeight - Page::kTopBarHeight - Page::kBottomBarHeight);
    // The model reads m_result in place, so a change there becomes visible only after a reload.
    m_model = new DuplicateOutlineModel(&m_result, m_outline);
    m_outline->setModel(m_model);
    m_outline->setADelegate(this);
    // Lets the tree view measure one row for all; this holds because the style sheet below gives
    // every item the same height, 50 pixels.
    m_outline->setUniformRowHeights(true);
    m_outline->setIconSize(QSize(30, 30));
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(DuplicateOutlineModel::kRowHeight));
    m_checkCell = new CheckButtonCell(m_outline);
    m_checkCell->setDelegate(this);
    m_outline->setItemDelegateForColumn(DuplicateOutlineModel::Checkbox, m_checkCell);
    // A copy's path too long for its cell keeps the part that tells it from the other copies.
    m_outline->setItemDelegateForColumn(DuplicateOutlineModel::NameColumn, new DuplicatePathCell(m_outline));
    QHeaderView* header = m_outline->header();
    // QHeaderView emits sectionClicked only for clickable sections, and sorting depends on that
    // signal.
    header->setSectionsClickable(true);
    header->resizeSection(DuplicateOutlineModel::Checkbox, 60);
    header->resizeSection(DuplicateOutlineModel::NameColumn, 260);
    header->resizeSection(DuplicateOutlineModel::AllSelectNum, 60);
    header->resizeSection(DuplicateOutlineModel::FileSize, 80);
    QObject::connect(header, &QHeaderView::sectionClicked, m_outline, [this](int column) { sortByColumn(column); });
    // The box lies at x 24 to 40 over the 60 pixel check column. As a child widget it receives its
    // own clicks, so pressing it selects or clears all rows and does not sort the column.
    auto* headerBox = new QPushButton(QStringLiteral(" "), header);
    headerBox->setGeometry(24, 5, 16, 16);
    headerBox->setFlat(true);
    headerBox->setCheckable(true);
    headerBox->setIcon(QIcon(imageNamed(m_headerImage)));
    headerBox->setIconSize(QSize(16, 16));
    QObject::connect(headerBox, &QPushButton::clicked, headerBox, [this](bool on) { setAllSelectOrNoSelect(on); });
    m_headerBox = headerBox;

    m_deleteImage = new QLabel(m_detailView);
    m_deleteImage->setGeometry(kLeftWidth + 16, Page::kPageHeight - Page::kBottomBarHeight + 20, 32, 32);
    m_deleteName = new QLabel(m_detailView);
    m_deleteName->setGeometry(kLeftWidth + 56, Page::kPageHeight - Page::kBottomBarHeight + 20, 380, 32);
    m_deleteName->setTextFormat(Qt::PlainText);
    m_removeButton = new TextImageButton(
        QRect(Page::kPageWidth - 150, Page::kPageHeight - Page::kBottomBarHeight + 20, 120, 32), m_detailView);
    m_removeButton->setFace(TextImageButton::Face::PageAction);
    m_removeButton->setTextWithName(QStringLiteral("删除"));
    // Nothing is selected yet; setRemoveButtonState() decides again once a search has finished.
    m_removeButton->setEnabled(false);
    QObject::connect(m_removeButton, &TextImageButton::clicked, m_removeButton, [this] { removeBtnClicked(); });
    m_stopRemoveBtn = new QPushButton(m_detailView);
    // Occupies exactly the place of the remove button, so only one of the two should be visible at
    // a time.
    m_stopRemoveBtn->setGeometry(m_removeButton->geometry());
    m_stopRemoveBtn->setIcon(QIcon(imageNamed(QStringLiteral("close"))));
    m_stopRemoveBtn->hide();
    QObject::connect(m_stopRemoveBtn, &QPushButton::clicked, m_stopRemoveBtn, [this] { stopRemoveBtnClicked(); });
}

// ---- Folder choice ----

void SameFileDeleteViewController::clickScanBtn()
{
    if (!m_services.chooseFolder)
        return;
    const QString path = m_services.chooseFolder(m_fristView, m_searchPath);
    // An empty path means the panel was cancelled; the current folder and its result stay as they
    // are.
    if (path.isEmpty())
        return;
    // The path has to be stored first, because startSearch() reads it from m_searchPath.
    updatePathString(path);
    searchBtnClicked();
    forwardViewForAnimation();
}

void SameFileDeleteViewController::viewDragAction(const QString& path)
{
    // Checked before anything changes, so a plain file or a folder that has vanished leaves the
    // present search alone.
    if (!QFileInfo(path).isDir())
        return;
    updatePathString(path);
    searchBtnClicked();
    forwardViewForAnimation();
}

void SameFileDeleteViewController::updatePathString(const QString& path)
{
    // Choosing a folder revokes an earlier stop. If the flag stayed set, delayBtnChangeStateTime()
    // would not open the new result.
    m_isStopScan = false;
    if (m_progressView)
        m_progressView->changeProgressValue(0);
    // 25 characters counted as the user sees them (code points), then "...".
    const QList<uint> points = path.toUcs4();
    // Counting code points keeps a surrogate pair whole. A path of 30 characters is shown as its
    // first 25 plus "...", while the tool tip and m_searchPath keep all 30.
    const QString shown = points.size() > 25 ? QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 25)
            + QStringLiteral("...")
                                              : path;
    if (m_titleLabel) {
        m_titleLabel->setText(shown.toHtmlEscaped());
        m_titleLabel->setToolTip(pathToolTip(path));
    }
    m_summary = shown;
    m_searchPath = path;
}

// ---- Search ----

void SameFileDeleteViewController::setSearchControls(bool searching)
{
    if (m_addFileBut)
        m_addFileBut->setEnabled(!searching);
    if (m_stopScanBtn)
        m_stopScanBtn->setEnabled(searching);
    if (m_animation)
        m_animation->setVisible(searching);
    // Disabled in both cases, since leaving the search state does not yet mean that anything is
    // selected.
    if (m_removeButton)
        m_removeButton->setEnabled(false);
}

// Clears the old result and all progress, then starts a search of m_searchPath or queues it behind
// the worker still running.
void SameFileDeleteViewController::searchBtnClicked()
{
    // A running deletion works on the present result, so that must not be cleared under it.
    if (m_deleting)
        return;
    m_bSearchFinished = false;
    setSearchControls(true);
    if (m_animation)
        m_animation->startUpdatePrograss();
    m_headerImage = CheckBoxImage::forState(CheckBoxImage::State::None);
    if (m_headerBox) {
        m_headerBox->setChecked(false);
        m_headerBox->setIcon(QIcon(imageNamed(m_headerImage)));
    }
    m_result.resetOulineView();
    reloadOutline();
    showSameFileSize();
    // A running worker has its own reference and is unaffected; polls simply find no front end
    // until the next one is made.
    m_duplicateOpt.reset();
    m_progressMark = 0;
    if (m_progressView)
        m_progressView->changeProgressValue(0);
    // A newer search replaces whatever runs: its completion will be dropped.
    ++m_generation;
    // The new search waits for the old worker. If search 3 is running and two more folders are
    // chosen, the number reaches 5; when 3 ends it no longer matches, and a single search starts
    // for the latest path.
    if (m_workerRunning) {
        m_pendingSearch = true;
        return;
    }
    startSearch();
}

// Expects that no worker is running; searchBtnClicked() and searchFinished() make sure of it.
// makeFrontEnd must return an object, since it is used unchecked.
void SameFileDeleteViewController::startSearch()
{
    m_pendingSearch = false;
    const quint64 generation = m_generation;
    std::shared_ptr<DuplicateFilesOpt> front = m_services.makeFrontEnd();
    front->setSearchOption(m_services.searchOption);
    m_duplicateOpt = front;
    m_workerRunning = true;
    // The worker gets a copy of the path and a shared reference to the front end, so it touches no
    // member of this screen, and m_searchPath may change meanwhile.
    const QString path = m_searchPath;
    m_life.runInBackground([front, path] { front->beginSearchAtPath(path, 0); },
                           [this, generation] { searchFinished(generation); });
    m_newTimer.start(m_services.pollMs);
}

void SameFileDeleteViewController::getPathForSreachDuplicate()
{
    // Progress is refreshed first; without a front end, as while a search is queued, the name and
    // icon keep what they last showed.
    getPrograss();
    if (!m_duplicateOpt)
        return;
    const QString current = m_duplicateOpt->getCurrentSearchFile();
    if (m_nameTextStr)
        m_nameTextStr->setText(current);
    if (m_imageView)
        m_imageView->setPixmap(DuplicateOutlineModel::iconFor(NodeIcon{current, QString()}).pixmap(QSize(120, 120)));
}

void SameFileDeleteViewController::getPrograss()
{
    if (m_duplicateOpt)
        showPrograssValue(m_duplicateOpt->getProgress());
}

// Values under 6 and values below the last one shown are ignored. From 0, the sequence 3, 8, 7, 12
// moves the bar to 8 and then to 12. searchBtnClicked() resets the mark, or a new search would
// stay stuck at the old height.
void SameFileDeleteViewController::showPrograssValue(quint64 value)
{
    if (value < 6 || float(value) < m_progressMark)
        return;
    if (m_animation)
        m_animation->baseNumberSetPrograss(int(value));
    m_progressMark = float(value);
    if (m_progressView)
        m_progressView->changeProgressValue(float(value));
}

void SameFileDeleteViewController::stopPollTimer() { m_newTimer.stop(); }

// Requests a stop without waiting for the worker. The generation stays the same, so the stopped
// search still delivers its result through searchFinished(), but m_isStopScan keeps the detail
// view from opening.
void SameFileDeleteViewController::stopScanBtnClicked()
{
    m_isStopScan = true;
    // Also withdraws a search that is queued behind an older worker.
    m_pendingSearch = false;
    if (m_stopScanBtn)
        m_stopScanBtn->setEnabled(false);
    stopPollTimer();
    if (m_duplicateOpt)
        m_duplicateOpt->stopSearch();
    const quint64 generation = m_generation;
    // Returns to the start view after a delay, unless a new search has begun or a new folder has
    // cleared the stop flag by then. With m_fristView as context, the call is dropped if that view
    // is destroyed.
    QTimer::singleShot(m_services.stopDelayMs, m_fristView, [this, generation] {
        if (generation == m_generation && m_isStopScan)
            backViewForAnimation();
    });
}

void SameFileDeleteViewController::searchFinished(quint64 generation)
{
    // Cleared before the queued search is started, because startSearch() sets it again for the new
    // worker.
    m_workerRunning = false;
    if (generation != m_generation) {
        // A newer search replaced this one: its result is never shown.
        if (m_pendingSearch)
            startSearch();
        return;
    }
    if (m_stopScanBtn)
        m_stopScanBtn->setEnabled(false);
    std::shared_ptr<SimpleTreeNode> root = m_duplicateOpt ? m_duplicateOpt->getDuplicateFiles() : nullptr;
    m_result.setResult(root, m_searchPath);
    // The first segment is named after the searched folder, so its title can be read only after
    // setResult().
    if (!m_allViewArr.isEmpty() && m_allViewArr.first())
        m_allViewArr.first()->setTitle(m_result.segmentName(0));
    // Shows the category remembered by m_result again, so a new search keeps the user's choice.
    segmentSelect(m_result.remberWitchSelect());
    // Opens the first group once the rows are in place, as a later model reset would collapse it.
    if (m_outline && m_model && m_model->rowCount() > 0)
        m_outline->expand(m_model->index(0, 0));
    if (m_animation)
        m_animation->stop();
    // The result is already stored; only the change of view waits. The generation goes along so
    // that a search started during the delay cancels it.
    QTimer::singleShot(m_services.detailDelayMs, m_fristView, [this, generation] { delayBtnChangeStateTime(generation); });
}

void SameFileDeleteViewController::delayBtnChangeStateTime(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_bSearchFinished = true;
    if (m_animation)
        m_animation->hide();
    if (m_addFileBut)
        m_addFileBut->setEnabled(true);
    showSameFileSize();
    // Stopped before the name and icon are cleared, or the next tick would fill them in again.
    stopPollTimer();
    if (m_nameTextStr)
        m_nameTextStr->setText(QStringLiteral(" "));
    if (m_imageView)
        m_imageView->clear();
    if (m_removeButton)
        setRemoveButtonState();
    // Posted only for the first search that gets this far in the life of this screen.
    if (!m_duplicateScaned) {
        m_notifications.post(QStringLiteral("changeViewActionForDuplicate"));
        m_duplicateScaned = true;
    }
    // After a stop the result is kept but not opened; the timer set in stopScanBtnClicked() leads
    // back to the start view instead.
    if (!m_isStopScan)
        if (m_delegate)
            m_delegate->changeToDetailView();
}

void SameFileDeleteViewController::forwardViewForAnimation()
{
    // Which view is visible is left to the delegate; without one the search still runs, but no
    // view changes.
    if (m_delegate)
        m_delegate->changeToProgressView();
}

void SameFileDeleteViewController::backViewForAnimation()
{
    if (m_delegate)
        m_delegate->backButtonAction();
}

void SameFileDeleteViewController::backButtonAction()
{
    // While files are being deleted the detail view must stay, as it holds the button that stops
    // the deletion.
    if (m_deleting)
        return;
    backViewForAnimation();
}
