/*
 * Runs the page as two stacked views over one array of rows: paths from the panel or a drop are
 * judged together, become rows, and the tick state of those rows drives the header box and the
 * erase button. An erase opens a modal window, whose confirmation comes back through the delegate
 * and starts a background run; its reports return to the main thread and end in one closing step.
 * The table model works on the array by address, so each change of the rows is followed by a
 * reload. The widgets are built before they are wired.
 */
#include "RightView/FileErase/FileShareController.h"

#include "Public/CheckBoxImage.h"
#include "LeftView/PageIds.h"
#include "Platform/PlatformFolders.h"
#include "Platform/Workspace.h"
#include "Public/CustomTableView.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Door/RemovalDoor.h"
#include "Public/TemplateImage.h"
#include "Public/TextImageButton.h"
#include "RightView/FileErase/DragView.h"
#include "RightView/FileErase/FileShareTableModel.h"
#include "RightView/FileErase/NTFSWindowController.h"
#include "RightView/FileErase/Rules/ShredAddRules.h"
#include "RightView/FileErase/Rules/ShredRunEnd.h"
#include "RightView/FileErase/ShredProgressWindowController.h"
#include "RightView/FileErase/Tool/ShredList.h"
#include "Public/LoginItemOpenPanel.h"
#include "Public/ImageTextCell.h"

#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QUrl>

namespace {

QLabel* newLabel(const QString& text, const QRect& frame, QWidget* parent, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// The closures copy the service pointers out of app, not app itself, so app may go away afterwards
// but the services it points to must outlive the page.
FileShareController::Services FileShareController::Services::from(const AppServices& app)
{
    Services services;
    services.homeFolder = PlatformFolders::homeDirectory();
    services.files = app.files;
    services.scanFiles = app.scanFiles;
    services.pathFileSystem = app.pathFileSystem;
    services.defaults = app.defaults;
    services.usage = app.usage;
    services.workspace = app.workspace;
    // Without a door the function stays empty, and addPaths then judges against an empty set of
    // protected folders.
    if (app.door)
        services.protectedFolders = [door = app.door] { return door->protectedFolders(); };
    // The engine's services are gathered once, here; each call then builds a new engine from that
    // copy, so no state passes from one run to the next.
    services.makeEngine = [engine = RemoveFileAndFolder::Services::from(app)] {
        return std::make_shared<RemoveFileAndFolder>(engine);
    };
    services.eraseListFor = [files = app.files, calls = app.eraseCalls,
                             door = app.door](const std::vector<FileObjPtr>& rows) {
        return ShredList::eraseListFor(rows, *files, *calls, door ? door->protectedFolders() : ProtectedFolders());
    };
    services.openPanel = [](QWidget* parent, std::function<void(std::optional<QStringList>)> done) {
        LoginItemOpenPanel::beginSheet(
            parent,
            [done = std::move(done)](std::optional<QList<QUrl>> chosen) {
                // A cancel is passed on as nullopt, which differs from an empty list: the latter
                // means something was chosen but none of it was a local file.
                if (!chosen) {
                    done(std::nullopt);
                    return;
                }
                QStringList paths;
                for (const QUrl& url : *chosen)
                    if (url.isLocalFile())
                        paths << url.toLocalFile();
                done(paths);
            },
            QStringLiteral("/"));
    };
    // A dialog run modally is centred over its parent window.
    services.runShredWindow = [](ShredProgressWindowController* window) { window->exec(); };
    // The notice lives on the stack, which works because exec returns only after it has closed.
    services.runNTFSWindow = [workspace = app.workspace, defaults = app.defaults](QWidget* parent) {
        NTFSWindowController window(*workspace, *defaults, parent ? parent->window() : nullptr);
        window.exec();
    };
    return services;
}

FileShareController::FileShareController(const AppServices& app) : FileShareController(Services::from(app)) {}

FileShareController::FileShareController(Services services) : m_services(std::move(services)) {}

// The widgets belong to the Qt parent tree and the page holds them through QPointer, so each is
// tested before its link back to the page is cut. No callback through a delegate can then reach a
// destroyed page.
FileShareController::~FileShareController()
{
    if (m_checkCell)
        m_checkCell->setDelegate(nullptr);
    for (DragView* view : {m_dragFileView.data(), m_listDragView.data()})
        if (view)
            view->setDelegate(nullptr);
    if (m_shredProgessWC)
        m_shredProgessWC->setDelegate(nullptr);
    if (m_stop)
        *m_stop = true; // the run ends after the item in work; its reports are dropped
}

int FileShareController::getViewID() { return PageId::FileShare; }

// False until viewDidLoad has run, and again from the moment an erase is requested until the shred
// window has closed.
bool FileShareController::isCanClick() { return m_isCanClick; }

// ---- Set-up ----

void FileShareController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    const QString titleStyle = QStringLiteral("color: rgb(34, 39, 47); font-size: 20px; font-weight: 600;");
    const QString noteStyle = QStringLiteral("color: rgb(120, 120, 134); font-size: 13px;");

    // The empty state: a drop area and "添加".
    m_dragView = new QWidget(view);
    m_dragView->setObjectName(QStringLiteral("dragView"));
    m_dragView->setGeometry(0, 0, kPageWidth, kPageHeight);
    auto* title = newLabel(QStringLiteral("文件擦除"), QRect(0, 48, kPageWidth, 32), m_dragView, titleStyle);
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = newLabel(QStringLiteral("彻底擦除文件，擦除后无法恢复"), QRect(0, 84, kPageWidth, 24), m_dragView, noteStyle);
    subtitle->setAlignment(Qt::AlignCenter);
    m_dragFileView = new DragView(m_dragView);
    m_dragFileView->setGeometry(200, 130, 400, 260);
    auto* folderImage = new QLabel(m_dragFileView);
    folderImage->setPixmap(imageNamed(QStringLiteral("Folder")).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    folderImage->setGeometry(140, 40, 120, 120);
    folderImage->setAlignment(Qt::AlignCenter);
    auto* hint = newLabel(QStringLiteral("拖入文件或文件夹，或点击“添加”选择"), QRect(0, 180, 400, 30), m_dragFileView, noteStyle);
    hint->setAlignment(Qt::AlignCenter);
    m_addFileBut = new TextImageButton(QRect(340, 420, 120, 32), m_dragView);

    // The list state: back, the list in its drop area, empty, add and "擦除".
    m_listView = new QWidget(view);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setGeometry(0, 0, kPageWidth, kPageHeight);
    m_backHome = new OnlyImageButton(m_listView);
    m_backHome->move(16, 14);
    newLabel(QStringLiteral("文件擦除"), QRect(60, 14, 300, 28), m_listView,
             QStringLiteral("color: rgb(34, 39, 47); font-size: 16px; font-weight: 600;"));
    m_listDragView = new DragView(m_listView);
    // The drop area takes what lies between the two bars, and the table inside it has the same
    // size, so the whole list surface accepts files.
    m_listDragView->setGeometry(0, kTopBarHeight, kPageWidth, kPageHeight - kTopBarHeight - kBottomBarHeight);

    m_valueTableView = new CustomTableView(m_listDragView);
    m_valueTableView->setGeometry(0, 0, kPageWidth, kPageHeight - kTopBarHeight - kBottomBarHeight);
    m_valueTableView->setFrameShape(QFrame::NoFrame);
    m_valueTableView->setShowGrid(false);
    m_valueTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_valueTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_valueTableView->setSelectionMode(QAbstractItemView::NoSelection);
    // Drops over the list reach the drop area around it.
    m_valueTableView->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Switched off on the view and on its viewport, since a scroll area receives its drag events
    // through the viewport; Qt then offers the drag to the parent.
    m_valueTableView->setAcceptDrops(false);
    m_valueTableView->viewport()->setAcceptDrops(false);
    m_valueTableView->verticalHeader()->hide();
    m_valueTableView->verticalHeader()->setDefaultSectionSize(FileShareTableModel::kRowHeight);
    m_valueTableView->setRowNum(-1);
    // The model gets the address of the page's own array and not a copy, so the array must stay in
    // place and be changed only together with a reload.
    m_model = new FileShareTableModel(&m_valueArr, m_valueTableView);
    // The model is set before the columns are laid out, because a header has no sections to size
    // until its view has a model.
    m_valueTableView->setModel(m_model);
    m_valueTableView->_setupHeaderCell();
    QHeaderView* header = m_valueTableView->horizontalHeader();
    header->setStretchLastSection(false);
    m_model->layOutColumns(header);
    m_checkCell = new CheckButtonCell(m_valueTableView);
    m_checkCell->setDelegate(this);
    m_valueTableView->setItemDelegateForColumn(FileShareTableModel::CheckBoxColumn, m_checkCell);
    // A view does not take ownership of an item delegate; the parent given here is what keeps it
    // alive and deletes it.
    m_valueTableView->setItemDelegateForColumn(FileShareTableModel::NameColumn, new ImageTextCell(m_valueTableView));
    // A pressed row is the highlighted one.
    QObject::connect(m_valueTableView, &QAbstractItemView::pressed, m_valueTableView,
                     [this](const QModelIndex& index) { m_valueTableView->setRowNum(index.row()); });

    // The select-all box in the table's header; the model tells of every change of the ticks.
    m_selectAllButton = new HeaderCheckBox(header, m_model);
    // Ticks changed in a row or through the header both arrive here, so the code that changes a
    // tick need not update the header box or the erase button itself.
    QObject::connect(m_model, &CheckedTableModel::choiceChanged, m_valueTableView, [this] { changeSelectAllButtonState(); });

    m_emptylistButton = new OnlyImageButton(m_listView);
    m_emptylistButton->move(24, kPageHeight - 52);
    m_emptylistButton->setToolTip(QStringLiteral("清空列表"));
    m_addFileButton = new OnlyImageButton(m_listView);
    m_addFileButton->move(68, kPageHeight - 52);
    m_addFileButton->setToolTip(QStringLiteral("添加"));
    m_wipeFileButton = new TextImageButton(QRect(kPageWidth - 164, kPageHeight - 58, 140, 44), m_listView);
}

// Needs the widgets from loadView: they are used here without a null test. Ends in the empty
// state, as there are no rows yet.
void FileShareController::viewDidLoad()
{
    m_isCanClick = true;
    m_dragFileView->setDelegate(this);
    m_listDragView->setDelegate(this);
    setSelectAllImage(CheckBoxImage::forState(CheckBoxImage::State::All));

    m_wipeFileButton->setFace(TextImageButton::Face::PageAction);
    m_wipeFileButton->setTextWithName(QStringLiteral("擦除"));
    m_wipeFileButton->setButtonEnabled(true);
    m_wipeFileButton->setEnabled(true);
    QObject::connect(m_wipeFileButton, &QAbstractButton::clicked, m_wipeFileButton, [this] { erasreButtonAction(); });

    const struct {
        OnlyImageButton* button;
        const char* base;
        std::function<void()> action;
    } imageButtons[] = {
        {m_emptylistButton, "btn_empty", [this] { emptyListButtonAction(); }},
        {m_addFileButton, "btn_add", [this] { selectFileButtonAction(); }},
        {m_backHome, "btn_detail_back", [this] { backHomeButtonAction(); }},
    };
    // One base name gives four images: "btn_add" leads to "btn_add", "btn_add_press",
    // "btn_add_hover" and "btn_add_disable".
    for (const auto& each : imageButtons) {
        const QString base = QString::fromLatin1(each.base);
        each.button->setImageFromFileNormalName(base, base + QStringLiteral("_press"), base + QStringLiteral("_hover"),
                                                base + QStringLiteral("_disable"));
        QObject::connect(each.button, &QAbstractButton::clicked, each.button, each.action);
    }

    m_addFileBut->setFace(TextImageButton::Face::PageAction);
    m_addFileBut->setTextWithName(QStringLiteral("添加"));
    m_addFileBut->setButtonEnabled(true);
    QObject::connect(m_addFileBut, &QAbstractButton::clicked, m_addFileBut, [this] { selectFileButtonAction(); });
    showList(false);
}

// Both views cover the full page, so exactly one is made visible at a time. The rows are not
// touched.
void FileShareController::showList(bool list)
{
    m_listView->setVisible(list);
    m_dragView->setVisible(!list);
}

// The name is stored even when the button is gone, so selectAllImageName() answers with the last
// one set.
void FileShareController::setSelectAllImage(const QString& name)
{
    m_selectAllImageName = name;
    if (m_selectAllButton)
        m_selectAllButton->setImageName(name);
}

void FileShareController::reloadTable()
{
    if (m_model)
        m_model->reload();
}

// ---- Adding ----

void FileShareController::selectFileButtonAction()
{
    if (!m_services.openPanel)
        return;
    // The panel call returns at once and the answer comes later, so the callback is wrapped to be
    // dropped if the page has gone by then.
    m_services.openPanel(getView(), m_life.ifAlive([this](std::optional<QStringList> chosen) {
        if (chosen) {
            addPaths(*chosen);
            return;
        }
        // A cancelled panel still shows the list when it has rows.
        if (!m_valueArr.empty()) {
            reloadTable();
            showList(true);
            changeSelectAllButtonState();
        }
    }));
}

void FileShareController::viewDragAction(const QStringList& paths) { addPaths(paths); }

// Judges the batch against the rows already listed before adding anything. The list is shown
// whenever it has rows, even if this batch added none, so dropping only refused paths on the empty
// view brings back rows kept from before.
void FileShareController::addPaths(const QStringList& paths)
{
    QStringList listed;
    for (const FileObjPtr& row : m_valueArr)
        listed << row->url;
    const ShredAddRules::Outcome outcome =
        ShredAddRules(*m_services.scanFiles, *m_services.pathFileSystem)
            .judge(paths, listed, m_services.homeFolder,
                   m_services.protectedFolders ? m_services.protectedFolders() : ProtectedFolders());
    // This return comes before the first addition, so a refusal leaves the list as it was: of
    // three paths with one on NTFS, none is added.
    if (outcome.refusedForNtfs) {
        showNTFSWindow();
        return;
    }
    for (const ShredAddRules::Addition& addition : outcome.additions)
        addFileToArr(addition.path, addition.isFolder);
    if (!m_valueArr.empty()) {
        reloadTable();
        showList(true);
        changeSelectAllButtonState();
    }
}

// Only appends; the caller reloads the table and recomputes the tick state once for the whole
// batch.
void FileShareController::addFileToArr(const QString& path, bool isDir)
{
    FileObjPtr record = FileObj::make(path, isDir, *m_services.files, true);
    record->setIsSSD();
    m_valueArr.push_back(std::move(record));
}

void FileShareController::showNTFSWindow()
{
    if (m_services.runNTFSWindow)
        m_services.runNTFSWindow(getView());
}

// ---- The list ----

void FileShareController::clickButtonAction(CheckButtonCell*, const QModelIndex& index)
{
    if (index.isValid())
        selectListButton(index.row());
}

// The tick is changed through the model, whose choiceChanged signal then brings the header box and
// the erase button up to date.
void FileShareController::selectListButton(int row)
{
    if (m_model)
        m_model->chooseRow(row);
}

int FileShareController::returnSelectAllState() const
{
    int ticked = 0;
    for (const FileObjPtr& row : m_valueArr)
        ticked += row->isSelect ? 1 : 0;
    // Tested before the comparison with the size, because an empty list has 0 ticked of 0 rows and
    // would otherwise count as all ticked. With three rows, one tick gives 1 and three give 2.
    if (ticked == 0)
        return 0;
    return ticked == int(m_valueArr.size()) ? 2 : 1;
}

void FileShareController::changeSelectAllButtonState()
{
    m_aSelectAllState = returnSelectAllState();
    // With nothing ticked there is nothing to erase, so the button is off; some or all ticked
    // turns it on.
    m_wipeFileButton->setEnabled(m_aSelectAllState != 0);
    // The page's header state counts 0 none, 1 some, 2 all.
    static constexpr CheckBoxImage::State states[] = {CheckBoxImage::State::None, CheckBoxImage::State::Some,
                                                      CheckBoxImage::State::All};
    // The state is the index into the array, so the order of states must match the values of
    // returnSelectAllState.
    setSelectAllImage(CheckBoxImage::forState(states[m_aSelectAllState]));
    reloadTable();
}

void FileShareController::setAllSelectOrNoSelect()
{
    if (m_model)
        m_model->chooseAllOrNone();
}

// The rows are cleared first, so the recount finds none, gives state 0 and disables the erase
// button before the empty view appears. Only the list is emptied; no file is touched.
void FileShareController::emptyListButtonAction()
{
    m_valueArr.clear();
    reloadTable();
    changeSelectAllButtonState();
    showList(false);
}

// Going back discards the list; it is not kept for a later return.
void FileShareController::backHomeButtonAction() { emptyListButtonAction(); }

// ---- Erasing ----

void FileShareController::erasreButtonAction()
{
    // Refuses a second start while the shred window is open, and a start with no ticked row.
    if (!m_isCanClick || returnSelectAllState() == 0)
        return;
    if (m_services.usage)
        m_services.usage->logFeatureUse(QStringLiteral("file_erase"));
    m_isCanClick = false;
    m_isCancel = false;
    // The previous window stays in m_shredProgessWC after it closes, so it is detached from the
    // page before being replaced.
    if (m_shredProgessWC)
        m_shredProgessWC->setDelegate(nullptr);
    m_shredProgessWC = std::make_unique<ShredProgressWindowController>(*m_services.defaults, getView()->window());
    m_shredProgessWC->setDelegate(this);
    // Blocks until the window closes. Confirmation, progress and the end of the run are handled by
    // the event loop inside this call, which is why clicks may be allowed again right after it.
    if (m_services.runShredWindow)
        m_services.runShredWindow(m_shredProgessWC.get());
    m_isCanClick = true;
}

// Called by the shred window through its delegate. The failure flag is cleared first, so a failed
// run does not colour the next one.
void FileShareController::doDeleteButtonClick()
{
    m_isFailedWipe = false;
    m_removeFileAndFolder = m_services.makeEngine();
    std::vector<FileObjPtr> eraseList = m_services.eraseListFor(m_valueArr);

    if (eraseList.empty()) {
        // Nothing to start: the run ends at once, with nothing processed.
        showEndShred(RemoveFileAndFolder::Result{});
        return;
    }
    // A new flag for each run, so a stop requested for an earlier run cannot end this one. The
    // worker shares ownership, which keeps the flag valid even if the page is destroyed meanwhile.
    m_stop = std::make_shared<std::atomic<bool>>(false);

    // The sink is called on the worker; each report is handed to the main thread as it comes, in
    // order, and the worker goes on without waiting. The end comes after the last of them.
    const LifeWatch watch = m_life.watch();
    RemoveFileAndFolder::Sink sink;
    sink.removeProgress = [watch, this](float percent, const QString& path) {
        watch.deliverOnMain([this, percent, path] {
            // The percentage is cut to a whole number, so 99.9 is shown as 99.
            if (m_shredProgessWC)
                m_shredProgessWC->changeProgressValue(int(percent), path);
        });
    };
    // The flag is set on the main thread ahead of the end report, so showEndShred already sees it
    // when choosing the view.
    sink.haveFailWipe = [watch, this] { watch.deliverOnMain([this] { m_isFailedWipe = true; }); };
    // The worker's closure owns the engine, the items and the sink and does not touch the page;
    // only the second closure, which takes the result, uses it.
    m_life.runInBackground(
        [engine = m_removeFileAndFolder, items = std::move(eraseList), stop = m_stop, sink = std::move(sink)] {
            return engine->run(items, *stop, sink);
        },
        [this](const RemoveFileAndFolder::Result& result) { showEndShred(result); });
}

// Only raises the flags; the window is not closed here. The end view comes from showEndShred once
// the engine has returned.
void FileShareController::cancelShred()
{
    m_isCancel = true;
    if (m_stop)
        *m_stop = true;
}

void FileShareController::showEndShred(const RemoveFileAndFolder::Result& result)
{
    // The result is copied into the closure, since the caller's reference may be gone when it
    // runs. The empty run and the real one both end here.
    m_life.deliverOnMain([this, result] {
        // Runs before the labels are filled, because it supplies the count of rows whose old
        // content may remain and its own verdict on failure.
        const ShredRunEnd::Outcome outcome = ShredRunEnd::finish(m_valueArr, result.processed, m_isCancel, *m_services.files);
        if (ShredProgressWindowController* window = m_shredProgessWC.get()) {
            // A cancel takes precedence over a refusal, so only one of the two reasons is written.
            if (m_isCancel)
                window->failedNodeLable()->setText(QStringLiteral("用户取消了操作。"));
            else if (!result.refusal.isEmpty())
                window->failedNodeLable()->setText(QStringLiteral("部分项目未能擦除：%1。").arg(result.refusal));
            if (outcome.mayRemain > 0) {
                // Removed is not erased: the end view counts those rows apart.
                window->successNodeLabel()->setText(
                    QStringLiteral("所选项目已删除，其中%1项的旧内容可能仍留在所在卷上。").arg(outcome.mayRemain));
                // Appended to the text already there, so a cancel or refusal message is kept. Both
                // labels are filled because the view to show is chosen only below.
                window->failedNodeLable()->setText(window->failedNodeLable()->text()
                                                   + QStringLiteral("另有%1项已删除，旧内容可能仍留在所在卷上。")
                                                         .arg(outcome.mayRemain));
            }
            // Any one of three signs of failure is enough: the check of the rows, a failure
            // reported during the run, or the result's own flag. A cancel alone is not among them.
            if (outcome.showFailView || m_isFailedWipe || result.failed)
                window->showFailView();
            else
                window->showSeccView();
        }
        // The state is set directly, without a recount, and the empty view is shown even if rows
        // remain. Those rows stay in the array and reappear after the next addition or a cancelled
        // panel.
        m_wipeFileButton->setEnabled(false);
        m_aSelectAllState = 0;
        setSelectAllImage(QStringLiteral("checkbox_no"));
        reloadTable();
        showList(false);
    });
}
