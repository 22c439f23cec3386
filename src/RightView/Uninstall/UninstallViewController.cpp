/*
 * Runs the uninstall page: it finds applications, widgets and plug-ins, has them sized, and takes
 * the chosen ones through the related-files window. Tabs, search, sorting and choice work on one
 * set of lists, changed on the main thread, while workers walk and measure and hand results back
 * through the page's life token. After a change of the lists the table is reloaded and the label,
 * select-all image and uninstall button are derived anew. Flags for a running scan and a running
 * preparation hold back actions that would interfere.
 */
#include "RightView/Uninstall/UninstallViewController.h"

#include "Public/CheckBoxImage.h"
#include "RightView/Uninstall/UninstallDeletion.h"

#include "LeftView/PageIds.h"
#include "Door/RemovalDoor.h"
#include "Public/TemplateImage.h"
#include "Platform/Dispatch.h"
#include "Platform/FileOperations.h"
#include "Platform/PathNames.h"
#include "Public/CommUti.h"
#include "Public/CustomHeaderCell.h"
#include "Public/CustomTableView.h"
#include "Public/HeaderCheckBox.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "Public/ImageTextCell.h"
#include "Public/UninstallCell.h"
#include "RightView/Uninstall/UninstallTableModel.h"
#include "Public/UninstallView.h"
#include "RightView/Uninstall/YbRelatedFilesWindowController.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "RightView/Uninstall/Tool/RelatedFilesOnDisk.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kTableTop = 64;
// How many applications have their related files computed at once.
constexpr int kRelatedFilesAtOnce = 2;

// Shows a busy cursor while a walk holds the main thread.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each push needs exactly one restore; a copy would
    // restore a second time.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

UninstallPageServices UninstallPageServices::from(const AppServices& app)
{
    UninstallPageServices services;
    // The order is that of the tabs, because the scans index this list by tab number.
    services.searchPaths = {CommUti::applicationPaths(), CommUti::widgetPaths(), CommUti::pluginPaths()};
    services.files = app.files;
    services.fileSystems = app.pathFileSystem;
    services.usage = app.usage;
    // The callbacks below capture this bare pointer, so the file operations must outlive them,
    // including a lookup still running on a worker.
    FileOperations* files = app.files;
    services.relatedFiles = [files](const QString& path) {
        return RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*files, path);
    };
    services.isThere = [files](const QString& path) { return UninstallLists::itemExists(*files, path); };
    services.runWindow = [](YbRelatedFilesWindowController& window) { window.exec(); };
    // Without a door the count stays 0, so viewDidAppear sees no change and measures nothing
    // again.
    services.removals = [door = app.door] { return door ? door->removalCount() : 0; };
    // The executor's services are collected once; each call then builds a new deletion with its
    // own executor from them.
    services.makeDeletion = [executor = YvbDeleteExecutorServices::from(app)] {
        return std::make_shared<UninstallDeletion>(std::make_shared<YvbDeleteExecutor>(executor));
    };
    return services;
}

UninstallViewController::UninstallViewController(const AppServices& app)
    : UninstallViewController(UninstallPageServices::from(app))
{
}

// The walker is built from the m_services member, since the parameter has been moved from by then;
// m_services must therefore be declared before m_walker. files and fileSystems are dereferenced
// here and must not be null, while the callbacks may be left empty and are tested before use.
UninstallViewController::UninstallViewController(UninstallPageServices services)
    : m_services(std::move(services)), m_walker(std::make_shared<UninstallItemWalker>(*m_services.files, *m_services.fileSystems))
{
    // The scans read the entries for all three tabs without a bounds check. A shorter list is
    // filled up with empty ones, and a tab without folders finds nothing.
    while (m_services.searchPaths.size() < 3)
        m_services.searchPaths.append(QStringList());
    // What the start-up scan measures is on the disk as it is from here on.
    m_removalsMeasured = m_services.removals ? m_services.removals() : 0;
}

UninstallViewController::~UninstallViewController()
{
    // The scan's worker shares the walker and can still be using it after the page is gone, so it
    // is asked to stop rather than waited for.
    m_walker->setStop(true);
    // The cell delegate is a child of the table and can outlive this page, so its pointer back is
    // cleared.
    if (m_checkBoxCell)
        m_checkBoxCell->setDelegate(nullptr);
    delete m_relatedFilesWinController;
}

int UninstallViewController::getViewID() { return PageId::Uninstall; }

bool UninstallViewController::isCanClick() { return true; }

QAbstractButton* UninstallViewController::segmentButton(int segment) const
{
    return m_segments ? m_segments->button(segment) : nullptr;
}

// ---- Set-up ----

void UninstallViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    auto* background = new UninstallView(view);
    background->setGeometry(0, 0, kPageWidth, kPageHeight);

    m_typeSegment = new QWidget(view);
    m_typeSegment->setGeometry(24, 18, 270, 30);
    auto* segmentLayout = new QHBoxLayout(m_typeSegment);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_segments = new QButtonGroup(m_typeSegment);
    m_segments->setExclusive(true);
    const QString titles[] = {QStringLiteral("应用程序"), QStringLiteral("小工具"), QStringLiteral("插件")};
    for (int segment = 0; segment < 3; ++segment) {
        auto* button = new QPushButton(titles[segment], m_typeSegment);
        button->setCheckable(true);
        button->setChecked(segment == 0);
        segmentLayout->addWidget(button);
        m_segments->addButton(button, segment);
    }
    // idClicked follows clicks and not setChecked, so segmentClickAction can check a button from
    // code without being called again.
    QObject::connect(m_segments, &QButtonGroup::idClicked, m_typeSegment, [this](int id) { segmentClickAction(id); });

    m_searchBar = new QLineEdit(view);
    m_searchBar->setGeometry(kPageWidth - 300, 18, 220, 30);
    m_searchBar->setPlaceholderText(QStringLiteral("搜索"));
    m_searchBar->setClearButtonEnabled(true);
    // Only the user's edits filter: a tab switch writes into the field without filtering.
    QObject::connect(m_searchBar, &QLineEdit::textEdited, m_searchBar,
                     [this](const QString& text) { controlTextDidChange(text); });

    m_refButton = new OnlyImageButton(view);
    m_refButton->setGeometry(kPageWidth - 64, 21, 24, 24);
    m_refButton->setToolTip(QStringLiteral("刷新"));
    QObject::connect(m_refButton, &QAbstractButton::clicked, m_refButton, [this] { refButtonAction(); });

    m_listViewTabel = new CustomTableView(view);
    m_listViewTabel->setGeometry(0, kTableTop, kPageWidth, kPageHeight - kTableTop - kBottomBarHeight);
    m_listViewTabel->setFrameShape(QFrame::NoFrame);
    m_listViewTabel->setShowGrid(false);
    m_listViewTabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listViewTabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listViewTabel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listViewTabel->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listViewTabel->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listViewTabel->verticalHeader()->hide();
    m_listViewTabel->verticalHeader()->setDefaultSectionSize(UninstallTableModel::kRowHeight);
    m_listViewTabel->setRowNum(m_selectRow);

    m_model = new UninstallTableModel(&m_lists, m_listViewTabel);
    m_model->setSizeRequest([this](const YbAppItemPtr& record) { sizeOnDemand(record); });
    m_listViewTabel->setModel(m_model);
    m_listViewTabel->_setupHeaderCell();
    QHeaderView* header = m_listViewTabel->horizontalHeader();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    m_model->layOutColumns(header);
    QObject::connect(header, &QHeaderView::sectionClicked, m_listViewTabel,
                     [this](int column) { tableViewDidClickTableColumn(column); });

    m_checkBoxCell = new CheckButtonCell(m_listViewTabel);
    m_checkBoxCell->setDelegate(this);
    m_listViewTabel->setItemDelegateForColumn(UninstallTableModel::CheckBoxColumn, m_checkBoxCell);
    m_listViewTabel->setItemDelegateForColumn(UninstallTableModel::NameColumn, new ImageTextCell(m_listViewTabel));
    m_listViewTabel->setItemDelegateForColumn(UninstallTableModel::UninstallColumn, new UninstallCell(m_listViewTabel));

    // A press comes before its click, so the row is already marked when the click handler below
    // starts an uninstall.
    QObject::connect(m_listViewTabel, &QAbstractItemView::pressed, m_listViewTabel, [this](const QModelIndex& index) {
        m_selectRow = index.row();
        m_listViewTabel->setRowNum(m_selectRow);
    });
    QObject::connect(m_listViewTabel, &QAbstractItemView::clicked, m_listViewTabel, [this](const QModelIndex& index) {
        if (index.column() == UninstallTableModel::UninstallColumn)
            oneAppRemove(index.row());
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    QObject::connect(m_listViewTabel->selectionModel(), &QItemSelectionModel::selectionChanged, m_listViewTabel,
                     [this] {
                         if (!m_listViewTabel->selectionModel()->hasSelection())
                             m_selectRow = -1;
                     });

    // The select-all box in the table's header; the model tells of every change of the choice.
    m_selectAllBut = new HeaderCheckBox(header, m_model);
    // toggleRow and selectAllButtonAction rely on this connection: they change the choice in the
    // model and leave the label, button and header image to it.
    QObject::connect(m_model, &CheckedTableModel::choiceChanged, m_listViewTabel, [this] { changeSelectAllButtonState(); });

    m_selectCountLabel = new QLabel(view);
    m_selectCountLabel->setGeometry(kPageWidth - 480, kPageHeight - 54, 300, 36);
    m_selectCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_selectCountLabel->setTextFormat(Qt::RichText);

    m_uninstallButton = new TextImageButton(QRect(kPageWidth - 164, kPageHeight - 58, 140, 44), view);
}

// Needs loadView to have run, as both buttons are used without a null test. The scan starts last,
// once the controls show an empty choice and can take the first rows.
void UninstallViewController::viewDidLoad()
{
    m_refButton->setImageFromFileNormalName(QStringLiteral("btn_refresh"), QStringLiteral("btn_refresh_press"),
                                            QStringLiteral("btn_refresh_hover"), QStringLiteral("btn_refresh_disable"));
    m_uninstallButton->setFace(TextImageButton::Face::PageAction);
    m_uninstallButton->setTextWithName(QStringLiteral("卸载"));
    m_uninstallButton->setButtonEnabled(false);
    QObject::connect(m_uninstallButton, &QAbstractButton::clicked, m_uninstallButton,
                     [this] { uninstallAppButtonAction(); });
    setSelectAllImage(CheckBoxImage::forState(CheckBoxImage::State::None));
    changeSelectAllButtonState();
    begimScanFile();
}

// Holds back tab switches and refreshes while a scan or the preparation of an uninstall runs,
// since either would change the lists under it. The null tests allow a call when the widgets do
// not exist.
void UninstallViewController::setControlsEnabled(bool enabled)
{
    if (m_typeSegment)
        m_typeSegment->setEnabled(enabled);
    if (m_refButton)
        m_refButton->setEnabled(enabled);
}

void UninstallViewController::setNameColumnTitle(const QString& title)
{
    if (m_model)
        m_model->setNameColumnTitle(title);
}

void UninstallViewController::setSelectAllImage(const QString& name)
{
    m_selectAllImageName = name;
    if (m_selectAllBut)
        m_selectAllBut->setImageName(name);
}

void UninstallViewController::reloadTable()
{
    if (m_model)
        m_model->reload();
    if (m_listViewTabel)
        m_listViewTabel->_setupHeaderCell();
}

// ---- Scans ----

void UninstallViewController::begimScanFile() { getApplications(); }

// Application rows arrive one at a time, so their list is emptied now; the widget and plug-in
// lists are replaced whole when the walk ends. The choices of all three tabs are dropped here,
// because they refer to records this scan replaces.
void UninstallViewController::getApplications()
{
    setControlsEnabled(false);
    m_isScan = true;
    m_lists.foundList(UninstallLists::ApplicationsTab).clear();
    for (int tab = 0; tab < 3; ++tab)
        m_lists.chosenList(tab).clear();

    // The walk gets copies and the walker; each application it finds comes back to the main
    // thread as a row, before the widgets and plug-ins it answers at its end.
    struct Found {
        YbAppItemList widgets;
        YbAppItemList plugins;
    };
    const LifeWatch alive = m_life.watch();
    const std::function<void(const YbAppItemPtr&)> addRow = [this](const YbAppItemPtr& record) { addApplication(record); };
    m_life.runInBackground(
        [walker = m_walker, paths = m_services.searchPaths, alive, addRow] {
            walker->resetDiscoveredApplicationPaths();
            Found found;
            const QStringList& applications = paths.at(UninstallLists::ApplicationsTab);
            for (const QString& folder : applications)
                walker->applicationsInPath(folder, applications, [&](const YbAppItemPtr& record) {
                    // The row and the callback are captured by value, since the delivery can run
                    // after the walker's reference has ended.
                    alive.deliverOnMain([addRow, record] { addRow(record); });
                });
            const QStringList& widgets = paths.at(UninstallLists::WidgetsTab);
            for (const QString& folder : widgets)
                walker->widgetsInPath(folder, widgets, found.widgets);
            const QStringList& plugins = paths.at(UninstallLists::PluginsTab);
            for (const QString& folder : plugins)
                walker->pluginsInPath(folder, plugins, found.plugins);
            return found;
        },
        [this](Found found) {
            m_lists.foundList(UninstallLists::WidgetsTab) = found.widgets;
            m_lists.foundList(UninstallLists::PluginsTab) = found.plugins;
            // Up to here sorting, row boxes and uninstalling were ignored. The related files of
            // some applications may still be on their way, as the scan does not wait for them.
            m_isScan = false;
            changeSelectAllButtonState();
            setControlsEnabled(true);
            setNameColumnTitle(
                UninstallLists::startupScanTitle(m_lists.foundList(UninstallLists::ApplicationsTab).size()));
            if (m_listViewTabel)
                m_listViewTabel->_setupHeaderCell();
        });
}

// Only when the applications are on show does the new record become a visible row, which the model
// must announce around the append. On another tab it joins the list silently, and the reload of a
// later tab switch brings it into view.
void UninstallViewController::addApplication(const YbAppItemPtr& record)
{
    if (m_lists.appsType() == UninstallLists::ApplicationsTab && m_model)
        m_model->appendRow([&] { m_lists.appendApplication(record); });
    else
        m_lists.appendApplication(record);
    queueRelatedFiles(record);
}

void UninstallViewController::queueRelatedFiles(const YbAppItemPtr& record)
{
    m_relatedFilesQueue.append(record);
    startQueuedRelatedFiles();
}

// Fills the free places up to the limit and is called again by each lookup that ends. With five
// applications queued, the first two start, the third starts when either of them ends, and so on
// until the queue is empty. Queue and counter are touched on the main thread alone and need no
// lock.
void UninstallViewController::startQueuedRelatedFiles()
{
    struct Related {
        std::optional<YbAppItemList> files;
        QString size;
    };
    while (m_relatedFilesRunning < kRelatedFilesAtOnce && !m_relatedFilesQueue.isEmpty()) {
        const YbAppItemPtr record = m_relatedFilesQueue.takeFirst();
        ++m_relatedFilesRunning;
        // The worker gets a copy of the path and not the record, whose fields the main thread
        // reads and changes meanwhile.
        m_life.runInBackground(
            [path = record->path, related = m_services.relatedFiles] {
                Related found;
                found.files = related ? related(path) : std::nullopt;
                // A lookup without an answer is sized as an empty list, but stays unset in the
                // record, so a later uninstall searches again.
                found.size = RelatedAppFilesScanner::sizeOfRelatedItems(found.files.value_or(YbAppItemList()));
                return found;
            },
            [this, record](Related found) {
                // The place is given back before the restart below, which would otherwise find
                // both places taken and leave the queue standing.
                --m_relatedFilesRunning;
                // This callback holds the record, so it stays valid even if a refresh has dropped
                // it from the lists; refreshSize then finds no row for it.
                record->relatedFiles = found.files;
                record->setSize(found.size);
                if (m_model)
                    m_model->refreshSize(record);
                startQueuedRelatedFiles();
            });
    }
}

// The model calls this while it answers for a size cell, so only the flag and a placeholder are
// set at once and the measuring goes to a worker.
void UninstallViewController::sizeOnDemand(const YbAppItemPtr& record)
{
    // Set before the work starts, so that repaints in the meantime do not ask for the same record
    // again.
    record->bIsGetSize = true;
    record->setSize(UninstallItemWalker::sizingText());
    struct Sized {
        std::optional<YbAppItemList> files;
        QString size;
    };
    m_life.runInBackground(
        [path = record->path, related = m_services.relatedFiles] {
            Sized sized;
            // An application is sized as the sum over its related files, anything else by its own
            // path. The lower-case comparison lets a name such as "Demo.APP" count as an
            // application.
            if (PathNames::extension(path).toLower() == QLatin1String("app") && related) {
                sized.files = related(path);
                sized.size = RelatedAppFilesScanner::sizeOfRelatedItems(sized.files.value_or(YbAppItemList()));
            } else {
                sized.size = RelatedAppFilesScanner::getFileSizeItem(path);
            }
            return sized;
        },
        [this, record](Sized sized) {
            // A widget or plug-in keeps its list unset, and measureSizesAgain takes that as the
            // sign to measure by path.
            if (sized.files)
                record->relatedFiles = sized.files;
            record->setSize(sized.size);
            if (m_model)
                m_model->refreshSize(record);
        });
}

void UninstallViewController::viewDidAppear()
{
    // The count is compared with the one of the last measurement: with 3 remembered and 5 now, the
    // sizes are taken again; with 5 and 5 nothing happens.
    const quint64 removals = m_services.removals ? m_services.removals() : 0;
    if (removals == m_removalsMeasured)
        return;
    // Remembered before the work begins, so a removal made during it still counts as a change at
    // the next appearance.
    m_removalsMeasured = removals;
    measureSizesAgain();
}

// Keeps one measurement running at a time. A call during a run only sets a flag, so three such
// calls lead to a single further run. Without entries to measure no run starts and the busy flag
// stays off.
void UninstallViewController::measureSizesAgain()
{
    if (m_isMeasuring) {
        m_measureAgain = true;
        return;
    }
    // Only sizes already measured: one still being computed comes from the disk as it is now.
    struct Entry {
        YbAppItemPtr record;
        std::optional<YbAppItemList> related; // measured as a related-files list, else by path
        // The worker fills one of these two: onDisk for an entry with a list, size for an entry
        // measured by path.
        RelatedFilesOnDisk onDisk;
        QString size;
    };
    std::vector<Entry> entries;
    for (int tab = 0; tab < 3; ++tab) {
        for (const YbAppItemPtr& record : m_lists.foundList(tab)) {
            // An application without a list is passed over. A widget or plug-in takes part by path
            // only if its size was asked for and the text is no longer the placeholder.
            if (record->relatedFiles)
                entries.push_back({record, record->relatedFiles, {}, {}});
            else if (tab != UninstallLists::ApplicationsTab && record->bIsGetSize
                     && record->size() != UninstallItemWalker::sizingText())
                entries.push_back({record, std::nullopt, {}, {}});
        }
    }
    if (entries.empty())
        return;
    m_isMeasuring = true;
    m_life.runInBackground(
        [entries = std::move(entries), files = m_services.files]() mutable {
            for (Entry& entry : entries) {
                if (entry.related)
                    entry.onDisk = RelatedFilesOnDisk::measure(*entry.related, *files);
                else
                    entry.size = RelatedAppFilesScanner::getFileSizeItem(entry.record->path);
            }
            return entries;
        },
        [this](std::vector<Entry> measured) {
            // Cleared before the repeat below, which would otherwise only set the flag again and
            // never start.
            m_isMeasuring = false;
            for (const Entry& entry : measured) {
                const YbAppItemPtr& record = entry.record;
                if (entry.related) {
                    // A list looked up again meanwhile is newer than this one.
                    if (record->relatedFiles != entry.related)
                        continue;
                    // The disk was read on the worker; the result is applied here because the
                    // table draws from these records on the main thread.
                    record->relatedFiles = entry.onDisk.apply();
                    record->setSize(entry.onDisk.totalSize());
                } else {
                    record->setSize(entry.size);
                }
                if (m_model)
                    m_model->refreshSize(record);
            }
            if (m_measureAgain) {
                // Cleared before the new run, so that a request arriving during that run can be
                // noted in turn.
                m_measureAgain = false;
                measureSizesAgain();
            }
        });
}

// Refreshes the present tab alone and walks its folders on the main thread. Applications come in
// as single rows through addApplication, which also queues their sizing, while widgets and
// plug-ins are gathered first and shown together.
void UninstallViewController::refButtonAction()
{
    BusyCursor busy;
    const int tab = m_lists.appsType();
    // Only the applications are sized on the queue, and only their refresh makes new records: the
    // other tabs leave the applications' sizing alone.
    if (tab == UninstallLists::ApplicationsTab)
        m_relatedFilesQueue.clear();
    // The table is emptied and told so before the walk: new rows then count from 0, and no old
    // record is left to draw.
    m_lists.setShowListArr({});
    reloadTable();

    const QStringList& folders = m_services.searchPaths.at(tab);
    if (tab == UninstallLists::ApplicationsTab) {
        // The walk makes new records, so a choice kept from before would refer to entries that no
        // longer have a row.
        m_lists.chosenList(tab).clear();
        m_lists.foundList(tab).clear();
        m_walker->resetDiscoveredApplicationPaths();
        const LifeWatch alive = m_life.watch();
        for (const QString& folder : folders)
            m_walker->applicationsInPath(folder, folders, [this, &alive](const YbAppItemPtr& record) {
                alive.deliverOnMain([this, record] { addApplication(record); });
            });
        // Once the rows found have arrived, the title and the label count them.
        alive.deliverOnMain([this] {
            setNameColumnTitle(m_lists.listTitle());
            changeSelectAllButtonState();
        });
    } else {
        YbAppItemList found;
        for (const QString& folder : folders) {
            if (tab == UninstallLists::WidgetsTab)
                m_walker->widgetsInPath(folder, folders, found);
            else
                m_walker->pluginsInPath(folder, folders, found);
        }
        m_lists.chosenList(tab).clear();
        // The model reads the shown list and not the found one, so both are set before the reload
        // announces the rows.
        m_lists.foundList(tab) = found;
        m_lists.setShowListArr(found);
        setNameColumnTitle(m_lists.listTitle());
        reloadTable();
    }
    // For the applications this shows the emptied choice at once; the delivery posted above
    // derives it again when the rows are in.
    changeSelectAllButtonState();
}

// ---- Tabs, search, sort ----

void UninstallViewController::segmentClickAction(int segment)
{
    // A number outside 0 to 2 is turned away before the search field or the lists are touched.
    if (segment < 0 || segment > 2)
        return;
    if (m_searchBar && !m_searchBar->text().isEmpty()) {
        // setText does not emit textEdited, so the blank written here starts no search and
        // switchTab alone decides the rows.
        m_searchBar->setText(QStringLiteral(" "));
        m_searchBar->setFocus();
    }
    // On a click the button is checked already; this keeps the segment right when the call comes
    // from code.
    if (QAbstractButton* button = segmentButton(segment))
        button->setChecked(true);
    // The switch comes before the reload because it changes the list that the model reads.
    setNameColumnTitle(m_lists.switchTab(segment));
    reloadTable();
    changeSelectAllButtonState();
}

void UninstallViewController::controlTextDidChange(const QString& text)
{
    // The search both narrows the shown rows and returns their title, so the reload has to follow
    // it.
    setNameColumnTitle(m_lists.search(text));
    reloadTable();
    changeSelectAllButtonState();
}

void UninstallViewController::tableViewDidClickTableColumn(int column)
{
    // While the scan runs, rows are still being appended at the end, which would break an order
    // set now.
    if (m_isScan)
        return;
    bool ascending = false;
    // A false answer leaves the rows, the header marks and the remembered column as they were.
    if (!m_lists.sortByColumn(UninstallTableModel::columnIdentifier(column), &ascending))
        return;
    reloadTable();
    auto* header = m_listViewTabel ? qobject_cast<CustomHeaderCell*>(m_listViewTabel->horizontalHeader()) : nullptr;
    if (header) {
        // The previous column is reset before the new one is marked. When the same column is
        // clicked twice, its last argument goes to 1 and then to 0, so the mark stays; the reverse
        // order would end at 1.
        if (m_sortedColumn >= 0)
            header->setSortAscending(m_sortedColumn, true, 1);
        header->setSortAscending(column, ascending, 0);
        header->viewport()->update();
    }
    m_sortedColumn = column;
}

// ---- Choice ----

void UninstallViewController::clickButtonAction(CheckButtonCell*, const QModelIndex& index) { toggleRow(index.row()); }

void UninstallViewController::toggleRow(int row)
{
    // A row's box does not react until the start-up scan has ended.
    if (!m_isScan && m_model)
        m_model->chooseRow(row);
}

void UninstallViewController::selectAllButtonAction()
{
    if (m_model)
        m_model->chooseAllOrNone();
}

// Escapes the three pieces one by one, so the span is the only live markup in the label. For
// "Selected 3 items" with the bold part "3", the match is at 9: "Selected " stays plain, "3" goes
// into the span, and the rest starts at 10. Only the first match is made bold.
QString UninstallViewController::labelMarkup(const UninstallLists::SelectionState& state)
{
    // indexOf finds an empty text at 0, which would add an empty span, so an empty bold part is
    // sent to the plain branch as -1.
    const qsizetype bold = state.boldPart.isEmpty() ? -1 : state.label.indexOf(state.boldPart);
    if (bold < 0)
        return state.label.toHtmlEscaped();
    return state.label.left(bold).toHtmlEscaped() + QStringLiteral("<span style=\"font-weight:bold; font-size:14px\">")
        + state.boldPart.toHtmlEscaped() + QStringLiteral("</span>")
        + state.label.mid(bold + state.boldPart.size()).toHtmlEscaped();
}

// Reads one state of the choice and sets button, header image and label from it, so the three
// agree. List changes that do not go through the model's choice need a call of their own.
void UninstallViewController::changeSelectAllButtonState()
{
    const UninstallLists::SelectionState state = m_lists.selectionState();
    if (m_uninstallButton)
        m_uninstallButton->setButtonEnabled(state.uninstallEnabled);
    setSelectAllImage(state.headerImage);
    if (m_selectCountLabel)
        m_selectCountLabel->setText(labelMarkup(state));
}

// ---- Uninstall ----

void UninstallViewController::prepareUninstall(const YbAppItemList& records, bool isUninstallOne)
{
    // The window lists what is on the disk when it opens: the lists found earlier are looked at
    // and measured again (a list not found yet is searched now), off the main thread.
    QList<std::optional<YbAppItemList>> known;
    QStringList paths;
    for (const YbAppItemPtr& record : records) {
        // known and paths share one index per record, and the worker reads these copies instead of
        // the records.
        known.append(record->relatedFiles);
        paths.append(record->path);
    }
    // Stays set until the results are back, so a second click cannot prepare another uninstall
    // meanwhile. The controls are held back too, since a refresh would replace the records being
    // prepared.
    m_isPreparingUninstall = true;
    setControlsEnabled(false);
    m_life.runInBackground(
        [known, paths, related = m_services.relatedFiles, files = m_services.files] {
            std::vector<RelatedFilesOnDisk> groups;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                YbAppItemList list;
                // A list that was found and is empty counts as known; only an unset one leads to a
                // new search.
                if (known.at(i))
                    list = *known.at(i);
                else if (related)
                    list = related(paths.at(i)).value_or(YbAppItemList());
                // A group is added for each path even when its list is empty, so group i keeps
                // belonging to record i.
                groups.push_back(RelatedFilesOnDisk::measure(list, *files));
            }
            return groups;
        },
        [this, records, isUninstallOne](std::vector<RelatedFilesOnDisk> measured) {
            m_isPreparingUninstall = false;
            setControlsEnabled(true);
            QList<YbAppItemList> groups;
            for (qsizetype i = 0; i < records.size() && i < qsizetype(measured.size()); ++i) {
                const YbAppItemPtr& record = records.at(i);
                const YbAppItemList files = measured[size_t(i)].apply();
                // The fresh list goes into the record as well as into the window, so the table and
                // the window work from the same files.
                record->relatedFiles = files;
                // Marks the size as known, so the table does not ask for it again on demand.
                record->bIsGetSize = true;
                record->setSize(measured[size_t(i)].totalSize());
                if (m_model)
                    m_model->refreshSize(record);
                groups.append(files);
            }
            // completeCleanRelatedFiles reads both values later. They are set before the window
            // opens, because a modal run can call back before openRelatedFilesWindow returns.
            m_isUninsatllOne = isUninstallOne;
            m_uninstallingRecords = records;
            openRelatedFilesWindow(groups);
        });
}

void UninstallViewController::uninstallAppButtonAction()
{
    if (m_isScan || m_isPreparingUninstall)
        return;
    // The preparation keeps its own copy of the list, so choices changed while it runs do not
    // alter what the window will show.
    prepareUninstall(m_lists.chosenList(), false);
}

void UninstallViewController::oneAppRemove(int row)
{
    if (m_isScan || m_isPreparingUninstall)
        return;
    // A row without an entry gives a null record, and then nothing is prepared.
    const YbAppItemPtr record = m_lists.recordAt(row);
    if (!record)
        return;
    // The flag records that one row's button started this and not the choice; completeUninstall
    // receives it at the end.
    prepareUninstall({record}, true);
}

void UninstallViewController::openRelatedFilesWindow(QList<YbAppItemList> groups)
{
    // The last window is kept until the next one opens or the page goes, so it is not deleted
    // while it is still calling its delegate.
    delete m_relatedFilesWinController;
    QWidget* parent = m_listViewTabel ? m_listViewTabel->window() : nullptr;
    auto* window = new YbRelatedFilesWindowController(std::move(groups),
                                                      m_services.makeDeletion ? m_services.makeDeletion() : nullptr,
                                                      m_services.usage, parent);
    window->setDelegate(this);
    // Delegate and member are in place before the window runs, since exec returns only after it
    // has closed.
    m_relatedFilesWinController = window;
    if (m_services.runWindow)
        m_services.runWindow(*window);
}

// Finishes an uninstall on the page: the lists get the records remembered when the window opened
// and a test for whether a path still exists. When no such test was supplied, the file operations
// answer instead.
void UninstallViewController::completeCleanRelatedFiles()
{
    FileOperations* files = m_services.files;
    const std::function<bool(const QString&)> isThere =
        m_services.isThere ? m_services.isThere
                           : [files](const QString& path) { return UninstallLists::itemExists(*files, path); };
    setNameColumnTitle(m_lists.completeUninstall(m_uninstallingRecords, m_isUninsatllOne,
                                                 isThere));
    // Emptied only after completeUninstall has used it, which also ends the page's own hold on
    // these records.
    m_uninstallingRecords.clear();
    changeSelectAllButtonState();
    reloadTable();
}
