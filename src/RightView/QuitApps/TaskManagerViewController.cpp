/*
 * Runs the process manager page: a repeating worker job gathers the applications and load figures
 * into a Tick, and the main thread applies it to the rows, the table and the labels. The table
 * model reads those same rows, so whatever changes them is followed by reloadTable() and
 * changeSelectAllButton(). Clicks on the boxes go to the model, whose choiceChanged signal brings
 * control back here for the same two calls. Force quit and refresh change the rows at once and
 * then start the listing again. Disk temperature runs as a separate, slower job.
 */
#include "RightView/QuitApps/TaskManagerViewController.h"

#include "LeftView/PageIds.h"
#include "Platform/AlertPresenter.h"
#include "Public/BgTableView.h"
#include "Public/Colors.h"
#include "Public/HeaderCheckBox.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TextImageButton.h"
#include "Public/UninstallView.h"
#include "RightView/QuitApps/TaskManagerTableModel.h"
#include "RightView/QuitApps/Tool/TaskTexts.h"
#include "Tab/LiSd/CSMARTAttribute.h"
#include "Tab/Monitor/HqCpuMonitor.h"
#include "Tab/Monitor/HqMemoryMonitor.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kTableTop = 104;

// Builds a caption and its figure side by side and returns the figure's label, the one whose text
// changes later. The pair takes 64 + 120 = 184 pixels, so one placed at x = 24 ends at 208, short
// of the next at 224. The parent owns both labels.
QLabel* figureLabel(QWidget* parent, const QString& caption, int x, const QString& text)
{
    auto* title = new QLabel(caption, parent);
    title->setTextFormat(Qt::PlainText);
    title->setGeometry(x, PageViewController::kTopBarHeight + 8, 64, 32);
    auto* value = new QLabel(text, parent);
    value->setTextFormat(Qt::PlainText);
    value->setGeometry(x + 64, PageViewController::kTopBarHeight + 8, 120, 32);
    QFont font = value->font();
    font.setPointSize(16);
    value->setFont(font);
    return value;
}

} // namespace

TaskManagerViewController::Services TaskManagerViewController::Services::from(const AppServices& app)
{
    Services services;
    services.lister = TaskLister::Services::from(app);
    services.usage = app.usage;
    services.alerts = app.alerts;
    // The figures come from the program's samplers, which the status panel shares.
    if (HqCpuMonitor* cpu = app.cpuMonitor) {
        // Each sample is measured by its own processors, so the figure follows processors going
        // offline and coming back.
        services.cpuLoad = [cpu] { return HqCpuMonitor::meanLoad(cpu->monitorCPU()); };
    }
    if (HqMemoryMonitor* memory = app.memoryMonitor) {
        services.memoryUse = [memory]() -> std::optional<double> {
            const HqMemoryInfo info = memory->usagePercent();
            // A total of zero counts as no reading and avoids a division by zero. Otherwise the
            // result is a fraction: 8 used of 16 gives 0.5.
            if (info.totalMemory == 0)
                return std::nullopt;
            return double(info.usedMomory) / double(info.totalMemory);
        };
    }
    if (app.smart) {
        // The page's own reader of the start disk: the first reading reads it, later ones read it
        // again once a minute has passed. Called on the page's worker, one call at a time.
        auto smart = std::make_shared<CSMARTAttribute>(CSMARTAttribute::Services::from(app));
        // The flag lives in the closure, so a copy of this function carries its own flag while the
        // copies share one reader. The lambda is mutable because the first call sets the flag.
        services.diskTemperature = [smart, read = false]() mutable -> std::optional<int> {
            if (!read) {
                smart->getSmartAttribute();
                read = true;
            } else {
                smart->reReadIfDue();
            }
            if (!smart->hasTemperature())
                return std::nullopt;
            return int(smart->getTemperature());
        };
    }
    return services;
}

TaskManagerViewController::TaskManagerViewController(const AppServices& app)
    : TaskManagerViewController(Services::from(app))
{
}

TaskManagerViewController::TaskManagerViewController(Services services)
    : m_services(std::move(services)), m_lister(std::make_shared<TaskLister>(m_services.lister))
{
}

TaskManagerViewController::~TaskManagerViewController()
{
    // Both jobs are stopped first, while the members their results are applied to still exist.
    m_refresh.stop();
    m_temperature.stop();
    // The cell is a child of the table view and may outlive this controller, so it must not keep a
    // pointer back to it.
    if (m_checkBoxCell)
        m_checkBoxCell->setDelegate(nullptr);
}

int TaskManagerViewController::getViewID() { return PageId::TaskManager; }

bool TaskManagerViewController::isCanClick() { return true; }

// ---- Set-up ----

void TaskManagerViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    auto* background = new UninstallView(view);
    background->setGeometry(0, 0, kPageWidth, kPageHeight);

    m_cpuLabel = figureLabel(view, QStringLiteral("CPU"), 24, QString());
    m_memoryLabel = figureLabel(view, QStringLiteral("内存"), 224, QString());
    m_temperatureLabel = figureLabel(view, QStringLiteral("温度"), 424, TaskTexts::temperatureText(std::nullopt));

    m_listTableView = new BgTableView(view);
    m_listTableView->setGeometry(0, kTableTop, kPageWidth, kPageHeight - kTableTop - kBottomBarHeight);
    m_listTableView->setFrameShape(QFrame::NoFrame);
    m_listTableView->setShowGrid(false);
    m_listTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listTableView->setDragEnabled(false);
    m_listTableView->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_listTableView->setIconSize(QSize(22, 22));
    m_listTableView->verticalHeader()->hide();
    m_listTableView->verticalHeader()->setDefaultSectionSize(TaskManagerTableModel::kRowHeight);
    // No row has index -1, so the table starts without a highlighted row.
    m_listTableView->setRowNum(-1);

    // The model belongs to the table but reads m_rows in place, through the pointer; the rows stay
    // the page's own.
    m_model = new TaskManagerTableModel(&m_rows, m_listTableView);
    m_listTableView->setModel(m_model);
    m_listTableView->_setupHeaderCell();
    QHeaderView* header = m_listTableView->horizontalHeader();
    header->setStretchLastSection(false);
    m_model->layOutColumns(header);

    m_checkBoxCell = new CheckButtonCell(m_listTableView);
    m_checkBoxCell->setDelegate(this);
    m_listTableView->setItemDelegateForColumn(TaskManagerTableModel::CheckBoxColumn, m_checkBoxCell);
    // A pressed row is the highlighted one.
    QObject::connect(m_listTableView, &QAbstractItemView::pressed, m_listTableView,
                     [this](const QModelIndex& index) { m_listTableView->setRowNum(index.row()); });

    m_selectAllButton = new HeaderCheckBox(header, m_model);
    // The click handlers only ask the model to change the choice. Redrawing and updating the two
    // buttons happen here, once the model reports the change, so the handlers need not do it
    // themselves.
    QObject::connect(m_model, &CheckedTableModel::choiceChanged, m_listTableView, [this] {
        reloadTable();
        changeSelectAllButton();
    });

    m_refButton = new OnlyImageButton(view);
    m_refButton->move(24, kPageHeight - 52);
    m_closeBut = new TextImageButton(QRect(kPageWidth - 164, kPageHeight - 58, 140, 44), view);
}

void TaskManagerViewController::viewDidLoad()
{
    m_closeBut->setFace(TextImageButton::Face::PageAction);
    m_closeBut->setTextWithName(QStringLiteral("加速"));
    // There are no rows yet, so force quit starts disabled and the header box starts at None; the
    // first applied listing sets both from the rows.
    m_closeBut->setButtonEnabled(false);
    QObject::connect(m_closeBut, &QAbstractButton::clicked, m_closeBut, [this] { closeButtonAction(); });
    m_refButton->setImageFromFileNormalName(QStringLiteral("btn_refresh"), QStringLiteral("btn_refresh_press"),
                                            QStringLiteral("btn_refresh_hover"), QStringLiteral("btn_refresh_disable"));
    m_refButton->setEnabled(true);
    QObject::connect(m_refButton, &QAbstractButton::clicked, m_refButton, [this] { refButtonAction(); });
    m_selectAllButton->showState(CheckBoxImage::State::None);

    startListing();
    // The temperature shows "--" until its first reading, a minute after loading.
    if (m_services.diskTemperature) {
        // Two guards cover the wait: the timer is dropped if the label is destroyed, and ifAlive
        // drops the call if the page is gone.
        QTimer::singleShot(kTemperatureIntervalMs, m_temperatureLabel, m_life.ifAlive([this] {
            // The job holds its own copy of the reader, so the reading itself does not touch the
            // page; only the result callback does.
            m_temperature.start(kTemperatureIntervalMs, [read = m_services.diskTemperature] { return read(); },
                                [this](std::optional<int> degrees) {
                                    if (m_temperatureLabel)
                                        m_temperatureLabel->setText(TaskTexts::temperatureText(degrees));
                                });
        }));
    }
}

// ---- Listing ----

void TaskManagerViewController::startListing()
{
    // The worker's function captures the lister and the two readers by value and not this, so it
    // never reaches the main-thread rows or widgets. A figure without a reader stays empty in the
    // Tick, and its label is then left alone.
    m_refresh.start(
        kRefreshIntervalMs,
        [lister = m_lister, cpu = m_services.cpuLoad, memory = m_services.memoryUse] {
            Tick tick;
            tick.listing = lister->listApplications();
            if (cpu)
                tick.cpu = cpu();
            if (memory)
                tick.memory = memory();
            return tick;
        },
        [this](Tick tick) { applyTick(std::move(tick)); });
}

void TaskManagerViewController::applyTick(Tick tick)
{
    showLoad(m_cpuLabel, tick.cpu);
    showLoad(m_memoryLabel, tick.memory);
    // The rows must take the listing before the two refreshes below, which show what the rows hold
    // at that moment.
    m_rows.apply(std::move(tick.listing));
    ++m_listingsApplied;
    reloadTable();
    changeSelectAllButton();
}

void TaskManagerViewController::showLoad(QLabel* label, std::optional<double> fraction)
{
    // The text can be missing for two reasons: no fraction was read, or percentText gave none for
    // it. Either way the label keeps its last text and colour. Past the check below a text exists,
    // so the fraction does too and can be dereferenced.
    const std::optional<QString> text = fraction ? TaskTexts::percentText(*fraction) : std::nullopt;
    if (!label || !text)
        return;
    label->setText(*text);
    QPalette palette = label->palette();
    // The colour is chosen from the fraction itself and not from the shown text: red for a high
    // load, green otherwise.
    palette.setColor(QPalette::WindowText, TaskTexts::isHighLoad(*fraction) ? getColor(208, 2, 27, 1) : getColor(78, 187, 71, 1));
    label->setPalette(palette);
}

void TaskManagerViewController::reloadTable()
{
    // The model is null until loadView() has run, and again once the table that owns it is
    // destroyed.
    if (m_model)
        m_model->reload();
}

// ---- Choice ----

void TaskManagerViewController::clickButtonAction(CheckButtonCell*, const QModelIndex& index)
{
    // Only the row matters here; the cell that reports the click is the same for the whole column.
    changeCloseButtonState(index.row());
}

void TaskManagerViewController::changeCloseButtonState(int row)
{
    if (m_model)
        m_model->chooseRow(row);
}

void TaskManagerViewController::setAllSelectOrNoSelect()
{
    if (m_model)
        m_model->chooseAllOrNone();
}

void TaskManagerViewController::changeSelectAllButton()
{
    // Both widgets are derived from the rows afresh and keep no state of their own, so this has to
    // be called after a change of rows or of choice.
    if (m_closeBut)
        m_closeBut->setButtonEnabled(m_rows.canForceQuit());
    if (m_selectAllButton)
        m_selectAllButton->showState(m_rows.selectionState());
}

// ---- Actions ----

void TaskManagerViewController::closeButtonAction()
{
    // The method is public and can be called without the button, so the button's disabled state is
    // not enough to rule out an empty choice.
    if (!m_rows.canForceQuit())
        return;
    // Counted before the attempt, so a force quit that fails for some applications counts as well.
    if (m_services.usage)
        m_services.usage->logFeatureUse(QStringLiteral("process_manager_close"));
    if (m_closeBut)
        m_closeBut->setButtonEnabled(false);
    // Runs on the calling thread and answers which applications were reached and which were not.
    // With three ticked and one failing, two rows go, one stays and the alert has one line.
    const TaskLister::QuitResult result = m_lister->forceQuit(m_rows.chosen());
    m_rows.removeQuit(result.quit);
    reloadTable();
    changeSelectAllButton();
    // The table and buttons are already up to date here, so the list behind the modal alert no
    // longer shows the applications that were quit. Failures share one alert, a line for each.
    if (!result.failed.empty() && m_services.alerts) {
        QStringList lines;
        for (const TaskLister::QuitResult::Failure& failure : result.failed)
            lines.append(TaskTexts::quitFailedLine(failure.name, failure.error));
        AlertRequest request;
        request.messageText = TaskTexts::quitFailedMessage();
        request.informativeText = lines.join(QLatin1Char('\n'));
        request.buttons = {QStringLiteral("好的")};
        m_services.alerts->runModal(request);
    }
    // A listing made before the quit may still hold those rows: list anew.
    startListing();
}

void TaskManagerViewController::refButtonAction()
{
    // A listing keeps the ticks of rows it already knows and ticks new ones. Emptying the rows
    // first makes each application count as new, so one the user had unticked comes back ticked.
    // Until that listing arrives the table is empty and force quit is disabled.
    m_rows.clear();
    reloadTable();
    changeSelectAllButton();
    startListing();
}
