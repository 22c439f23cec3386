/*
 * Runs the page that lists, adds and removes startup items. A refresh reads the sources on a
 * background thread and returns through finishRefresh(), which puts the new list into m_lists and
 * reloads the table. m_isScan and m_isDeleteing mark the work under way, m_refreshAgain asks for
 * another scan once neither is set, and m_removals exposes a list read before a removal ended.
 * Ticks go from the cell to the model, whose choiceChanged signal updates the header box and the
 * remove button. loadView() must run before viewDidLoad(), which uses the buttons it creates.
 */
#include "RightView/StarupItems/StartupItemsViewController.h"

#include "Public/CheckBoxImage.h"
#include "LeftView/PageIds.h"
#include "Platform/LoginItemList.h"
#include "Public/BgTableView.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "Public/TextImageButton.h"
#include "RightView/StarupItems/StartupItemsTableModel.h"
#include "Public/StartItemImageAndTextCell.h"
#include "Public/UninstallCell.h"
#include "Public/UninstallView.h"

#include <QHeaderView>

StartupItemsViewController::Services StartupItemsViewController::Services::from(const AppServices& app)
{
    Services services;
    services.sources = StartupItemSources::Services::from(app);
    services.removal = StartupItemRemover::Services::from(app);
    services.usage = app.usage;
    services.openPanel = [](QWidget* parent, LoginItemOpenPanel::Done done) {
        LoginItemOpenPanel::beginSheet(parent, std::move(done));
    };
    return services;
}

StartupItemsViewController::StartupItemsViewController(const AppServices& app)
    : StartupItemsViewController(Services::from(app))
{
}

StartupItemsViewController::StartupItemsViewController(Services services)
    : m_services(std::move(services)),
      m_sources(std::make_shared<StartupItemSources>(m_services.sources)),
      m_remover([this] {
          // The remover works on a copy of the services whose sources point to the page's own
          // engine. m_sources is declared before m_remover, so it exists when this runs and is
          // destroyed after the remover; keep that order.
          StartupItemRemover::Services removal = m_services.removal;
          removal.sources = m_sources.get();
          return removal;
      }())
{
}

StartupItemsViewController::~StartupItemsViewController()
{
    // A scan in the background holds its own share of the sources and may still be using them
    // after the page is gone, so it is told to stop.
    m_sources->setBeStop(true);
    // A token of 0 means no observer was registered. The observer calls back into this page, so it
    // has to be removed before the page goes.
    if (m_observerToken && m_services.sources.loginItems)
        m_services.sources.loginItems->removeObserver(m_observerToken);
    // The pointer is null if Qt has deleted the cell with its table already; a cell that still
    // lives must not keep this page as its delegate.
    if (m_checkBoxCell)
        m_checkBoxCell->setDelegate(nullptr);
}

int StartupItemsViewController::getViewID() { return PageId::StartupItems; }

// The answer does not wait for the refresh: navigation goes on at once and the new list arrives
// later.
bool StartupItemsViewController::isCanClick()
{
    updateLoginItemsList();
    return true;
}

// ---- Set-up ----

void StartupItemsViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    auto* background = new UninstallView(view);
    background->setGeometry(0, 0, kPageWidth, kPageHeight);

    m_listTableView = new BgTableView(view);
    m_listTableView->setGeometry(0, kTopBarHeight, kPageWidth, kPageHeight - kTopBarHeight - kBottomBarHeight);
    m_listTableView->setFrameShape(QFrame::NoFrame);
    m_listTableView->setShowGrid(false);
    m_listTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are not dragged anywhere.
    m_listTableView->setDragEnabled(false);
    m_listTableView->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_listTableView->verticalHeader()->hide();
    m_listTableView->verticalHeader()->setDefaultSectionSize(StartupItemsTableModel::kRowHeight);
    m_listTableView->setRowNum(-1);

    // The model reads the page's own m_lists through this pointer, so new content needs a reload
    // but no new model.
    m_model = new StartupItemsTableModel(&m_lists, m_listTableView);
    m_listTableView->setModel(m_model);
    m_listTableView->_setupHeaderCell();
    QHeaderView* header = m_listTableView->horizontalHeader();
    header->setStretchLastSection(false);
    // The header has sections to lay out only once the model is set, hence the order.
    m_model->layOutColumns(header);

    m_checkBoxCell = new CheckButtonCell(m_listTableView);
    m_checkBoxCell->setDelegate(this);
    m_listTableView->setItemDelegateForColumn(StartupItemsTableModel::HideColumn, m_checkBoxCell);
    m_listTableView->setItemDelegateForColumn(StartupItemsTableModel::NameColumn,
                                              new StartItemImageAndTextCell(m_listTableView));
    m_listTableView->setItemDelegateForColumn(StartupItemsTableModel::RemoveColumn, new UninstallCell(m_listTableView));

    // A pressed row is the highlighted one; a click in the remove column removes that row's record.
    QObject::connect(m_listTableView, &QAbstractItemView::pressed, m_listTableView,
                     [this](const QModelIndex& index) { m_listTableView->setRowNum(index.row()); });
    // A click on a greyed remove button arrives here too; removeItemsAction() turns it down by
    // checking canDelete.
    QObject::connect(m_listTableView, &QAbstractItemView::clicked, m_listTableView, [this](const QModelIndex& index) {
        if (index.column() == StartupItemsTableModel::RemoveColumn)
            removeItemsAction(index.row());
    });

    // The select-all box in the table's header; the model tells of every change of the choice.
    m_selectAllButton = new HeaderCheckBox(header, m_model);
    // setHideStar() and setAllSelectOrNoSelect() only change the model and leave the table, the
    // header image and the remove button to this handler. The table is the context object, so the
    // connection ends with it.
    QObject::connect(m_model, &CheckedTableModel::choiceChanged, m_listTableView, [this] {
        reloadTable();
        changeSelectAllButtonState();
    });

    m_addBut = new OnlyImageButton(view);
    m_addBut->move(24, kPageHeight - 52);
    m_addBut->setToolTip(QStringLiteral("添加"));
    m_removeBut = new TextImageButton(QRect(kPageWidth - 164, kPageHeight - 58, 140, 44), view);
}

void StartupItemsViewController::viewDidLoad()
{
    m_removeBut->setFace(TextImageButton::Face::PageAction);
    m_removeBut->setTextWithName(QStringLiteral("移除"));
    // Nothing is listed yet, so nothing can be chosen; changeSelectAllButtonState() sets the
    // button again once a list is in.
    m_removeBut->setButtonEnabled(false);
    QObject::connect(m_removeBut, &QAbstractButton::clicked, m_removeBut, [this] { removeButtonActoion(); });
    m_addBut->setImageFromFileNormalName(QStringLiteral("btn_add"), QStringLiteral("btn_add_press"),
                                         QStringLiteral("btn_add_hover"), QStringLiteral("btn_add_disable"));
    m_addBut->setEnabled(true);
    QObject::connect(m_addBut, &QAbstractButton::clicked, m_addBut, [this] { addButtonAction(); });
    setSelectAllImage(CheckBoxImage::forState(CheckBoxImage::State::None));
    getAllItmes();
}

void StartupItemsViewController::setSelectAllImage(const QString& name)
{
    // Kept apart from the button, so selectAllImageName() answers even while there is no header
    // box.
    m_selectAllImageName = name;
    if (m_selectAllButton)
        m_selectAllButton->setImageName(name);
}

void StartupItemsViewController::reloadTable()
{
    if (m_model)
        m_model->reload();
}

// ---- Scan and refresh ----

void StartupItemsViewController::getAllItmes()
{
    // The token doubles as the mark that the observer is registered, so calling this method again
    // does not add a second one.
    if (m_services.sources.loginItems && !m_observerToken)
        m_observerToken = m_services.sources.loginItems->addObserver([this] { loginItemsListDidChange(); });
    // Every refresh scans the agents and daemons for what is on the disk now: the first one too.
    m_refreshAgain = true;
    // Going through the flag keeps the request alive: if a scan or removal is under way, the
    // refresh follows when that ends.
    runWantedRefresh();
}

void StartupItemsViewController::loginItemsListDidChange() { updateLoginItemsList(); }

void StartupItemsViewController::updateLoginItemsList()
{
    if (m_isDeleteing || m_isScan)
        return;
    m_isScan = true;
    // The worker captures only its share of the sources, never the page. The second function
    // carries the removal count as it was when the scan began, for finishRefresh() to compare.
    m_life.runInBackground([sources = m_sources] { return sources->refreshedList(); },
                           [this, removals = m_removals](std::optional<JtLoginStartItemList> list) {
                               finishRefresh(std::move(list), removals);
                           });
}

void StartupItemsViewController::finishRefresh(std::optional<JtLoginStartItemList> list, quint64 removals)
{
    // Cleared whatever the result, or no further scan could start. A result without a list leaves
    // the shown one as it is.
    m_isScan = false;
    // A scan that began at count 3 and returns after a removal raised it to 4 is discarded, and
    // another is asked for. m_isDeleteing covers a result that comes in while a removal is still
    // running, before the count has moved.
    if (list && !m_isDeleteing && removals == m_removals) {
        m_lists.replaceAll(std::move(*list));
        reloadTable();
        changeSelectAllButtonState();
    } else if (list) {
        // Read before a removal ended: it may still show what is gone.
        m_refreshAgain = true;
    }
    runWantedRefresh();
}

void StartupItemsViewController::runWantedRefresh()
{
    // When work is under way the flag stays set; finishRefresh() and removeRecords() both call
    // here again as they end.
    if (!m_refreshAgain || m_isScan || m_isDeleteing)
        return;
    // Lowered before the start, so a request raised from then on is kept for another round.
    m_refreshAgain = false;
    updateLoginItemsList();
}

// ---- Choice ----

void StartupItemsViewController::clickButtonAction(CheckButtonCell*, const QModelIndex& index)
{
    setHideStar(index.row());
}

void StartupItemsViewController::setHideStar(int row)
{
    if (m_model)
        m_model->chooseRow(row);
}

void StartupItemsViewController::setAllSelectOrNoSelect()
{
    if (m_model)
        m_model->chooseAllOrNone();
}

void StartupItemsViewController::changeSelectAllButtonState()
{
    // The button and the header image come from one snapshot of the choice, so they agree with
    // each other.
    const StartupItemLists::SelectionState state = m_lists.selectionState();
    if (m_removeBut)
        m_removeBut->setButtonEnabled(state.removeEnabled);
    setSelectAllImage(state.headerImage);
}

// ---- Removal and adding ----

void StartupItemsViewController::removeItemsAction(int row)
{
    const JtLoginStartItemPtr record = m_lists.recordAt(row);
    // Comes before the usage count, so a click that removes nothing for one of these reasons is
    // not counted.
    if (!record || !record->canDelete || m_isDeleteing)
        return;
    if (m_services.usage)
        m_services.usage->logFeatureUse(QStringLiteral("startup_items_remove"));
    removeRecords({record});
}

void StartupItemsViewController::removeButtonActoion()
{
    if (m_isDeleteing)
        return;
    if (m_services.usage)
        m_services.usage->logFeatureUse(QStringLiteral("startup_items_remove"));
    // The whole choice goes in one call, so it counts as one use however many records it holds.
    removeRecords(m_lists.chosenItems());
}

void StartupItemsViewController::removeRecords(const JtLoginStartItemList& records)
{
    // While this is set no scan starts and both remove actions return at once.
    m_isDeleteing = true;
    // The shown list is corrected from the remover's own result, without waiting for a scan.
    m_lists.applyRemoval(m_remover.removeItems(records));
    m_isDeleteing = false;
    // Raised only after the removal has ended, so every scan begun before that point, even during
    // the removal, is recognised as out of date.
    ++m_removals;
    changeSelectAllButtonState();
    reloadTable();
    // Has to follow the lowering of m_isDeleteing, or it would return at once and the wanted
    // refresh would stay pending.
    runWantedRefresh();
}

void StartupItemsViewController::addButtonAction()
{
    if (m_services.usage)
        m_services.usage->logFeatureUse(QStringLiteral("startup_items_add"));
    if (!m_services.openPanel)
        return;
    // The panel may be answered after the page is gone. The callback therefore holds its own watch
    // and uses the page only inside deliverOnMain(), which drops the work in that case.
    const LifeWatch alive = m_life.watch();
    // The panel belongs to the whole window, not to the table; without a table it gets no parent.
    QWidget* parent = m_listTableView ? m_listTableView->window() : nullptr;
    m_services.openPanel(parent, [alive, this](std::optional<QList<QUrl>> chosen) {
        alive.deliverOnMain([this, chosen] { finishAdding(chosen); });
    });
}

void StartupItemsViewController::finishAdding(const std::optional<QList<QUrl>>& chosen)
{
    // A cancel changes nothing and ends here. An empty list is not a cancel and still leads to a
    // refresh request.
    if (!chosen)
        return;
    m_sources->addLoginItems(*chosen);
    updateLoginItemsList();
}
