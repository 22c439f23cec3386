/*
 * Carries a large-file session from the folder choice through the scan to the deletion. A chosen
 * folder is scanned on a worker while a timer publishes the growing tree to the outline; the
 * checked rows are then deleted by a second worker. The flags m_isScan and m_deleting gate the
 * check boxes and the deletion, and the delete button also follows m_selectAllButSt. Each worker
 * holds a shared stop flag, and its end comes back through m_life. loadView has to run before a
 * folder is taken, because the scan steps write straight to the widgets it builds.
 */
#include "RightView/LagFiles/ListFileViewController.h"

#include "Public/CheckBoxImage.h"
#include "Platform/AlertPresenter.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/PlatformFolders.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"
#include "Public/TemplateImage.h"
#include "Public/junkView.h"
#include "Public/DragOneFileView.h"
#include "Public/MarkSureDeleteWC.h"
#include "RightView/LagFiles/ListFileViewControllerDelagate.h"
#include "RightView/PageViewController.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

// The screen fills its page and lays out its bars as the pages do.
using Page = PageViewController;

} // namespace

ListFileViewController::Services ListFileViewController::Services::from(const AppServices& app)
{
    Services services;
    services.controller = Controller::Services::from(app);
    services.alerts = app.alerts;
    services.startFolder = PlatformFolders::homeDirectory();
    services.chooseFolder = &DragOneFileView::chooseFolder;
    // The lambda keeps its own copy of app.usage rather than a reference to app, so it does not
    // depend on app after this call. The pointer is dereferenced when the window opens and must be
    // valid by then.
    services.confirmDelete = [usage = app.usage](QWidget* parent, MarkSureDeleteWCDelegate* delegate) {
        MarkSureDeleteWC::runModal(parent, delegate, *usage);
    };
    services.showProgress = [](ProgressWindowController* window) { window->open(); };
    return services;
}

// The controller is built from m_services, not from the parameter, which has already been moved
// from. This relies on m_services being declared before m_controller.
ListFileViewController::ListFileViewController(Services services)
    : m_services(std::move(services)), m_controller(m_services.controller)
{
    m_controller.setADelegate(this);
    // While the model exists, a node is taken out through it so the views are told. Without one
    // (before loadView, or once the outline is gone) the tree is changed directly. The content
    // replacer below follows the same rule.
    m_controller.setNodeRemover([this](const FileNodePtr& node) {
        if (m_model)
            m_model->removeNode(node);
        else if (m_controller.tree())
            m_controller.tree()->removeNode(node);
    });
    m_controller.setContentReplacer([this](const FileNodePtr& folder, FileNodeTree& content) {
        if (m_model)
            m_model->replaceContent(folder, content);
        else if (m_controller.tree())
            m_controller.tree()->replaceContent(folder, content);
    });
    m_sortTimer.setInterval(m_services.tickMs);
    // The connection has no context object; it ends with the timer, which is a member of the
    // screen.
    QObject::connect(&m_sortTimer, &QTimer::timeout, [this] { reloadTreeList(); });
}

// The views are children of the widget given to loadView, so they may be gone before the screen or
// still be there after it. Each QPointer is therefore checked before its delegate pointer back to
// the screen is cleared.
ListFileViewController::~ListFileViewController()
{
    m_controller.setADelegate(nullptr);
    if (m_checkCell)
        m_checkCell->setDelegate(nullptr);
    if (m_dragView)
        m_dragView->setDelegate(nullptr);
    if (m_progress)
        m_progress->setDelegate(nullptr);
    // The deletion worker holds its own reference to this flag, so the flag can still be read
    // there after the screen is gone.
    if (m_stopRemove)
        m_stopRemove->store(true);
    // A paused scan is stopped, then let go, so its worker sees the stop as it wakes and ends (the
    // program may be quitting and waiting for it).
    if (m_stopScan) {
        m_stopScan->store(true);
        m_pause->setIsScanPause(false);
    }
}

// ---- Views ----

void ListFileViewController::loadView(QWidget* parent)
{
    // The start view.
    m_aLoadView = new QWidget(parent);
    m_aLoadView->setObjectName(QStringLiteral("aLoadView"));
    m_aLoadView->setGeometry(0, 0, Page::kPageWidth, Page::kPageHeight);
    m_dragView = new DragOneFileView(m_aLoadView);
    m_dragView->setGeometry(200, 110, 400, 260);
    m_dragView->setDelegate(this);
    // The y is measured from the bottom edge: the button is 32 high and leaves 164 pixels below
    // it.
    m_addFileBut = new TextImageButton(QRect(310, Page::kPageHeight - 164 - 32, 120, 32), m_aLoadView);
    m_addFileBut->setFace(TextImageButton::Face::PageAction);
    m_addFileBut->setTextWithName(QStringLiteral("添加"));
    QObject::connect(m_addFileBut, &TextImageButton::clicked, m_addFileBut, [this] { selectFileButtonAction(); });

    // The list view.
    m_listView = new QWidget(parent);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setGeometry(0, 0, Page::kPageWidth, Page::kPageHeight);
    m_listView->hide();
    m_backButton = new OnlyImageButton(m_listView);
    m_backButton->setGeometry(16, 14, 28, 28);
    m_backButton->setImageFromFileNormalName(QStringLiteral("btn_detail_back"), QStringLiteral("btn_detail_back_press"),
                                             QStringLiteral("btn_detail_back_hover"), QStringLiteral("btn_detail_back_disable"));
    QObject::connect(m_backButton, &QAbstractButton::clicked, m_backButton, [this] { backButtonAction(); });
    m_titleLabel = new QLabel(m_listView);
    m_titleLabel->setGeometry(60, 14, Page::kPageWidth - 80, 28);
    // A folder name may hold characters that look like markup, such as "<b>"; as plain text it is
    // shown literally.
    m_titleLabel->setTextFormat(Qt::PlainText);

    m_outline = new NewOutlineView(m_listView);
    m_outline->setGeometry(0, Page::kTopBarHeight, Page::kPageWidth,
                           Page::kPageHeight - Page::kTopBarHeight - Page::kBottomBarHeight);
    // The outline owns the model, so both go together and m_model then reads as null.
    m_model = new LagFileOutlineModel(m_outline);
    m_outline->setModel(m_model);
    // The tree's branches are drawn in the name column, so the check boxes stay in one column.
    m_outline->setTreePosition(LagFileOutlineModel::Name);
    // With uniform heights the view need not measure each row, which matters for long lists. It
    // holds because the style sheet below gives each item the same kRowHeight.
    m_outline->setUniformRowHeights(true);
    m_outline->setIconSize(QSize(24, 24));
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(LagFileOutlineModel::kRowHeight));
    m_checkCell = new CheckButtonCell(m_outline);
    m_checkCell->setDelegate(this);
    m_outline->setItemDelegateForColumn(LagFileOutlineModel::CheckBox, m_checkCell);
    QHeaderView* header = m_outline->header();
    // The sections keep their fixed widths, 56 + 250 + 90 + 300 + 44 + 44 = 784 pixels in all; a
    // stretched last section would widen the preview column instead.
    header->setStretchLastSection(false);
    header->resizeSection(LagFileOutlineModel::CheckBox, 56);
    header->resizeSection(LagFileOutlineModel::Name, 250);
    header->resizeSection(LagFileOutlineModel::Size, 90);
    header->resizeSection(LagFileOutlineModel::Path, 300);
    header->resizeSection(LagFileOutlineModel::OpenFinder, 44);
    header->resizeSection(LagFileOutlineModel::Pareview, 44);
    // The button sits on the header itself, within the check box section: it spans x 23 to 39 of
    // that section's 56 pixels. Changing the section's width means moving the button too.
    auto* selectAll = new QPushButton(QStringLiteral(" "), header);
    selectAll->setGeometry(23, 5, 16, 16);
    selectAll->setFlat(true);
    selectAll->setIcon(QIcon(imageNamed(m_selectAllImage)));
    selectAll->setIconSize(QSize(16, 16));
    QObject::connect(selectAll, &QPushButton::clicked, selectAll, [this] { setAllSelectOrNoSelect(); });
    m_selectAllButton = selectAll;
    // Clicks on every column arrive here; rowButtonClicked picks out the two columns that act on
    // them.
    QObject::connect(m_outline, &QAbstractItemView::clicked, m_outline, [this](const QModelIndex& index) { rowButtonClicked(index); });
    QObject::connect(m_outline, &QTreeView::expanded, m_outline, [this](const QModelIndex& index) {
        m_outline->setRowNum(-1);
        if (FileNodePtr node = m_model->sharedNodeOf(index)) {
            node->setIsExpand(true);
            // clickButtonAction skips changeSelectWithNode for a folder that is not expanded, so
            // that call is made here when the folder opens. A folder in state 2 is passed over,
            // and so is one opened while a scan runs.
            if (node->state() != 2 && !m_isScan)
                m_controller.changeSelectWithNode(node, node->state());
        }
    });
    QObject::connect(m_outline, &QTreeView::collapsed, m_outline, [this](const QModelIndex& index) {
        m_outline->setRowNum(-1);
        if (FileNode* node = LagFileOutlineModel::nodeOf(index))
            node->setIsExpand(false);
    });

    // The progress strip while the scan runs, and the selection strip after it: one place.
    const QRect strip(0, Page::kPageHeight - Page::kBottomBarHeight, Page::kPageWidth, Page::kBottomBarHeight);
    // Both strips fill the same rectangle, so showing one must go with hiding the other, as
    // getRootNodeListWithPath and finishScanView do.
    m_progressBgView = new junkView(m_listView);
    m_progressBgView->setGeometry(strip);
    m_aProgressView = new CProgressView(m_progressBgView);
    m_aProgressView->setGeometry(24, 34, 520, 4);
    m_aProgressView->changeProgressValue(0);
    m_progressLabel = new QLabel(QStringLiteral("0%"), m_progressBgView);
    m_progressLabel->setGeometry(560, 20, 80, 32);
    m_pauseButton = new OnlyImageButton(m_progressBgView);
    m_pauseButton->setGeometry(Page::kPageWidth - 140, 22, 28, 28);
    m_pauseButton->setImageFromFileNormalName(m_pauseImage, m_pauseImage, m_pauseImage, m_pauseImage);
    QObject::connect(m_pauseButton, &QAbstractButton::clicked, m_pauseButton, [this] { pauseButtonAction(); });
    auto* stop = new QPushButton(QStringLiteral("停止"), m_progressBgView);
    stop->setGeometry(Page::kPageWidth - 100, 20, 80, 32);
    QObject::connect(stop, &QPushButton::clicked, stop, [this] { stopScanButtonAction(); });
    m_stopScanButton = stop;

    m_selectLabelView = new junkView(m_listView);
    m_selectLabelView->setGeometry(strip);
    m_selectLabelView->hide();
    m_selectCountLabel = new QLabel(QStringLiteral("已选择:0项"), m_selectLabelView);
    m_selectCountLabel->setGeometry(24, 20, 300, 32);
    m_deleteButton = new TextImageButton(QRect(Page::kPageWidth - 150, 20, 120, 32), m_selectLabelView);
    m_deleteButton->setFace(TextImageButton::Face::PageAction);
    m_deleteButton->setTextWithName(QStringLiteral("删除"));
    // It stays disabled until changeDeleteButtonState finds something checked with no scan or
    // deletion running.
    m_deleteButton->setEnabled(false);
    QObject::connect(m_deleteButton, &TextImageButton::clicked, m_deleteButton, [this] { deleteFiles(); });
}

// ---- Folder choice and scan ----

void ListFileViewController::selectFileButtonAction()
{
    // Calling an empty std::function would throw, so a screen without a folder panel does nothing
    // here.
    if (!m_services.chooseFolder)
        return;
    const QString path = m_services.chooseFolder(m_aLoadView, m_services.startFolder);
    if (!path.isEmpty())
        takeFolder(path);
}

// A dropped path goes through the same checks as one chosen in the panel.
void ListFileViewController::viewDragAction(const QString& path) { takeFolder(path); }

void ListFileViewController::takeFolder(const QString& path)
{
    // An empty folder, or one that cannot be listed, is not scanned.
    if (m_deleting || !DirectoryEnumerator::hasEntries(path))
        return;
    // The scan and its tree are set up before showDetailPage starts the timer, so the first tick
    // already works on the new tree.
    getRootNodeListWithPath(path);
    showDetailPage();
}

void ListFileViewController::getRootNodeListWithPath(const QString& path)
{
    m_selectLabelView->hide();
    m_progressBgView->show();
    m_progressLabel->setText(QStringLiteral("0%"));
    m_aProgressView->changeProgressValue(0);
    m_keptReport.clear();
    startScan(path);
    // The tree is read after startScan, whose newScan call prepares the controller for this path.
    // The title below needs the new root as well.
    m_model->setTree(m_controller.tree());
    m_titleLabel->setText(QString::fromLocal8Bit(m_controller.tree()->root()->pathBytes()));
    // Clears the select-all state and the count left by an earlier folder.
    changeSelectAllButtonState(0, 0);
}

void ListFileViewController::startScan(const QString& path)
{
    const std::shared_ptr<EumeRoot> scan = m_controller.newScan(path);
    // Each scan gets a flag of its own: stopping an old scan cannot stop a newer one, and the
    // pointer tells scanEnded which scan has ended.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stopScan = stop;
    // The worker holds what it works with: the scan, its stop flag and the pause switch outlive the
    // screen for as long as it runs.
    m_life.runInBackground([scan, stop, pause = m_pause] { return scan->run(*stop, *pause); },
                           [this, stop](const EumeRoot::Result&) { scanEnded(stop); });
}

// An old scan may report its end after the user went back and chose another folder. Its flag then
// differs from m_stopScan, and the newer scan's flag is kept.
void ListFileViewController::scanEnded(const std::shared_ptr<std::atomic<bool>>& stop)
{
    // The outline shows what the scan found at the next tick, as it does while the scan runs.
    if (m_stopScan == stop)
        m_stopScan.reset();
}

void ListFileViewController::stopRunningScan()
{
    if (!m_stopScan)
        return;
    // Stopped before it is let go: woken first, it would walk on and end as if it had finished.
    m_stopScan->store(true);
    resumeIfPaused();
}

void ListFileViewController::showDetailPage()
{
    // Set before the first tick, so check boxes and deletion are blocked from the start. Even a
    // scan that ends within 0.3 s is seen as finished only at the first tick, 2 s later by
    // default.
    m_isScan = true;
    m_stopScanButton->setEnabled(true);
    m_backButton->setEnabled(true);
    m_sortTimer.start(m_services.tickMs);
    if (m_detagate)
        m_detagate->showDetailPage();
}

void ListFileViewController::reloadTreeList()
{
    // The progress is read before the publish, so a scan seen complete has all it found shown.
    const float progress = m_controller.getProgress();
    // When the tree has nothing new to publish, check states or marks may still have changed, so
    // the rows are refreshed instead.
    if (m_model && !m_model->publish())
        m_model->refreshRows();
    if (m_outline)
        m_outline->viewport()->update();
    // While the scan is paused the timer keeps running: the rows are still refreshed, but the
    // progress strip is left as it is and the scan is not taken as finished.
    if (!m_isScan)
        return;
    m_stopScanButton->setEnabled(true);
    m_stopScanButton->show();
    // One decimal is shown: 42.37 becomes "42.4%".
    m_progressLabel->setText(QString::asprintf("%.1f%%", double(progress)));
    m_aProgressView->changeProgressValue(progress);
    if (progress >= 100)
        finishScanView(QStringLiteral("已选择:0项"));
}

void ListFileViewController::finishScanView(const QString& noneText)
{
    // Cleared before the controller is asked for the select-all state below, because
    // changeDeleteButtonState keeps the button disabled while m_isScan is true.
    m_isScan = false;
    m_backButton->setEnabled(true);
    m_sortTimer.stop();
    m_selectLabelView->show();
    m_progressBgView->hide();
    // What was checked while the scan was paused stays checked: the strip tells it, and the delete
    // button takes it.
    m_controller.changeSelectAllButtonState();
    // The second value is the count of checked items; at 0 the caller's text replaces the one set
    // for the count.
    if (m_controller.selectAllState().second == 0)
        m_selectCountLabel->setText(noneText);
}

// Here getProgress() being true means paused. m_isScan is left to the callers: the stop button
// clears it through finishScanView, and the back button clears it itself.
void ListFileViewController::resumeIfPaused()
{
    if (m_pause->getProgress()) {
        m_pause->setIsScanPause(false);
        m_pauseImage = QStringLiteral("pause_normal");
        m_pauseButton->setImageFromFileNormalName(m_pauseImage, m_pauseImage, m_pauseImage, m_pauseImage);
    }
}

void ListFileViewController::pauseButtonAction()
{
    // The switch is read before isContinue() below, so the branch sees the state the click is
    // leaving: paused means the scan goes on and m_isScan becomes true again. Pausing clears
    // m_isScan, which opens the check boxes.
    if (m_pause->getProgress()) {
        m_isScan = true;
        m_pauseImage = QStringLiteral("pause_normal");
    } else {
        m_isScan = false;
        m_pauseImage = QStringLiteral("play_normal");
    }
    m_pauseButton->setImageFromFileNormalName(m_pauseImage, m_pauseImage, m_pauseImage, m_pauseImage);
    m_pause->isContinue();
    // m_isScan has just changed, and the delete button depends on it.
    changeDeleteButtonState();
}

void ListFileViewController::stopScanButtonAction()
{
    m_stopScanButton->setEnabled(false);
    m_sortTimer.stop();
    // The flag is raised before resumeIfPaused, in the same order as in stopRunningScan. It stays
    // in m_stopScan until the worker's end reaches scanEnded.
    if (m_stopScan)
        m_stopScan->store(true);
    resumeIfPaused();
    finishScanView(QStringLiteral("已选择: 0项"));
    m_stopScanButton->setEnabled(true);
    // The timer is already stopped, so this call publishes what was found since the last tick.
    // finishScanView has cleared m_isScan, so the call returns before the progress part.
    reloadTreeList();
}

void ListFileViewController::backButtonAction()
{
    // A deletion still reports its outcomes against this tree, so the tree must stay until
    // removalFinished clears the flag.
    if (m_deleting)
        return;
    changeSelectAllButtonState(0, 0);
    stopRunningScan();
    // The worker keeps its own reference to the raised flag and still sees the stop. Its later end
    // matches no current scan and is ignored by scanEnded.
    m_stopScan.reset();
    m_isScan = false;
    m_sortTimer.stop();
    // The outline lets go of the tree before the controller clears it.
    m_model->setTree(nullptr);
    m_controller.clearTree();
    m_titleLabel->clear();
    if (m_detagate)
        m_detagate->listFileBackButtonAction();
}

// ---- Check boxes ----

void ListFileViewController::clickButtonAction(CheckButtonCell*, const QModelIndex& index)
{
    FileNodePtr node = m_model->sharedNodeOf(index);
    if (!node || m_isScan || m_deleting || node->isSystemFile())
        return;
    // State 1 turns to 0, and any other state turns to 1, so a click on a row in state 2 checks
    // it.
    const qint64 state = node->state() == 1 ? 0 : 1;
    node->setState(state);
    // For a closed folder this step waits until it is expanded; see the expanded handler in
    // loadView.
    if (node->isExpand())
        m_controller.changeSelectWithNode(node, state);
    m_controller.changeFatherNodeSelectStateWithFileNode(node, state);
}

void ListFileViewController::setAllSelectOrNoSelect()
{
    if (m_isScan || m_deleting)
        return;
    // Only state 1 clears the selection; from any other state the click selects everything.
    if (m_selectAllButSt == 1) {
        showSelectAllImage(CheckBoxImage::forChecked(false));
        m_controller.selectAllFileNode(false);
    } else {
        showSelectAllImage(CheckBoxImage::forChecked(true));
        m_controller.selectAllFileNode(true);
    }
    changeDeleteButtonState();
}

void ListFileViewController::showSelectAllImage(const QString& image)
{
    m_selectAllImage = image;
    if (m_selectAllButton)
        m_selectAllButton->setIcon(QIcon(imageNamed(image)));
}

// Called by the controller as its delegate, and by the screen itself with 0, 0 to reset. The state
// is stored first, since changeDeleteButtonState reads it.
void ListFileViewController::changeSelectAllButtonState(int state, int count)
{
    m_selectAllButSt = state;
    showSelectAllImage(CheckBoxImage::forSelectCode(state));
    changeDeleteButtonState();
    if (m_selectCountLabel)
        m_selectCountLabel->setText(QStringLiteral("已选择：%1项").arg(count));
}

void ListFileViewController::changeDeleteButtonState()
{
    if (m_deleteButton)
        m_deleteButton->setEnabled(m_selectAllButSt != 0 && !m_isScan && !m_deleting);
}

void ListFileViewController::rowButtonClicked(const QModelIndex& index)
{
    FileNodePtr node = m_model->sharedNodeOf(index);
    if (!node)
        return;
    // Clicks in other columns do nothing here, nor does a click in a folder's preview column.
    if (index.column() == LagFileOutlineModel::OpenFinder)
        m_controller.openFileWithFileNode(node);
    else if (index.column() == LagFileOutlineModel::Pareview && !node->isDirectory())
        m_controller.pereviewFileWithFileNode(node);
}

// ---- Deletion ----

void ListFileViewController::deleteFiles()
{
    if (m_isScan || m_deleting)
        return;
    // This only opens the confirmation; the deletion starts when that window calls
    // deleteFileButtonAction on the screen.
    if (m_services.confirmDelete)
        m_services.confirmDelete(m_listView, this);
}

void ListFileViewController::deleteFileButtonAction()
{
    // The list view is the timer's context, so the call is dropped if the view goes away during
    // the delay (500 ms by default).
    QTimer::singleShot(m_services.removeDelayMs, m_listView, [this] { doRemoveAction(); });
}

void ListFileViewController::doRemoveAction()
{
    // Checked again because the state may have changed during the delay since deleteFiles.
    if (m_isScan || m_deleting)
        return;
    // Brings the tree up to date before the checked nodes are gathered from it.
    m_model->publish();
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(m_controller.rootNodeArr());
    // Nothing that may go is checked: no window is left waiting for a percent that never comes.
    if (nodes.empty())
        return;
    // The worker gets these items instead of the tree's nodes. It reports by index, and done looks
    // up nodes[index], so both lists must keep the same order and length.
    const std::vector<ListedItem> items = Controller::listedItemsOf(nodes);
    // Set before the window opens and the worker starts, so a second deletion, a new folder or a
    // check box click is refused from here on.
    m_deleting = true;
    m_keptReport.clear();
    changeDeleteButtonState();
    m_backButton->setEnabled(false);

    m_progress = new ProgressWindowController(m_listView ? m_listView->window() : nullptr);
    // The window deletes itself when closed, which may happen during the deletion; m_progress then
    // reads as null and its users check for that.
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->setDelegate(this);
    if (m_services.showProgress)
        m_services.showProgress(m_progress);

    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stopRemove = stop;
    const LifeWatch watch = m_life.watch();
    // Copied for the worker, so that it does not read the screen's members from its own thread.
    const Controller::Services services = m_services.controller;
    const auto progress = [this](int percent, const QString& path) { changeProgressWithPoint(percent, path); };
    const auto done = [this, nodes](size_t index, RemovalOutcome outcome, const QString& note,
                                    const std::shared_ptr<FileNodeTree>& left) {
        // The outcome is applied before the report line is built, because the line reads the note
        // back from the node. Items removed or already gone are left out of the report; each other
        // one adds a line with its path and note.
        m_controller.applyRemovalOutcome(nodes[index], outcome, left, note);
        if (outcome != RemovalOutcome::Removed && outcome != RemovalOutcome::WasGone)
            m_keptReport << QStringLiteral("%1：%2").arg(nodes[index]->path(), nodes[index]->removalNote());
    };
    m_life.runInBackground(
        [items, services, stop, watch, progress, done] {
            Controller::DeletionSink sink;
            // Capturing by reference works here because the sink is used during removeSelectFiles,
            // while these locals exist. The inner lambda runs later on the main thread, so it
            // copies its values.
            sink.progress = [&](int percent, const QString& path) {
                watch.deliverOnMain([progress, percent, path] { progress(percent, path); });
            };
            sink.itemDone = [&](size_t index, RemovalOutcome outcome, const QString& note,
                                const std::shared_ptr<FileNodeTree>& left) {
                watch.deliverOnMain([done, index, outcome, note, left] { done(index, outcome, note, left); });
            };
            return Controller::removeSelectFiles(items, services, *stop, sink);
        },
        [this](const Controller::DeletionResult& result) { removalFinished(result); });
}

void ListFileViewController::changeProgressWithPoint(int percent, const QString& path)
{
    if (m_progress)
        m_progress->changeProgressValue(percent, path);
}

// This only asks the worker to stop. m_deleting stays true until removalFinished, so the screen
// remains locked until the worker has really ended.
void ListFileViewController::stopRemove()
{
    if (m_stopRemove)
        m_stopRemove->store(true);
}

void ListFileViewController::removeEnd()
{
    // Taken at the deletion's end (removalFinished), whether or not the window is still open.
}

void ListFileViewController::removalFinished(const Controller::DeletionResult& result)
{
    // Cleared first: backButtonAction below returns at once while a deletion is marked as running.
    m_deleting = false;
    m_stopRemove.reset();
    // The bar is filled even when the deletion was stopped early, and the last path shown is kept.
    if (m_progress)
        m_progress->changeProgressValue(100, m_progress->pathLabel()->text());
    m_controller.endRemoval();
    m_backButton->setEnabled(true);
    // With nothing left in the list the screen returns to its start view and no alert is shown.
    // Otherwise, if 3 items were kept, the alert gives that number and lists the lines gathered in
    // m_keptReport.
    if (m_controller.rootNodeArr().empty()) {
        backButtonAction();
    } else if (result.kept > 0) {
        AlertRequest request;
        request.messageText = QStringLiteral("%1 个项目无法删除。").arg(result.kept);
        request.informativeText = m_keptReport.join(QLatin1Char('\n'));
        request.buttons = {QStringLiteral("好的")};
        if (m_services.alerts)
            m_services.alerts->runModal(request);
    }
    changeDeleteButtonState();
}
