#pragma once

#include "Platform/BackgroundWork.h"
#include "Public/AppServices.h"
#include "Public/CheckButtonCell.h"
#include "RightView/PageViewController.h"
#include "RightView/QuitApps/Tool/TaskLister.h"
#include "RightView/QuitApps/Tool/TaskRows.h"

#include "Public/BgTableView.h"
#include "Public/HeaderCheckBox.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "RightView/QuitApps/TaskManagerTableModel.h"

#include <QLabel>

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
class PzFeatureTracker;

// The process manager (page 1): the user's running applications with their icons, names and
// resident memory, a check box per row and a select-all box in the header, the system's CPU load,
// memory use and start-disk temperature, the refresh button and the force-quit button "加速".
//
// Every 3 seconds a worker lists the applications (TaskLister) and the page applies the listing:
// rows of applications that ended go, the others take their new memory, new applications come in
// ticked. The rows are main-thread data. A force quit signals the processes the ticked rows were
// made for (pinned when listed) and drops the rows of those it reached; a row whose process could
// not be signalled stays, and an alert says which and why. The page never holds the user on it.
class TaskManagerViewController : public PageViewController, public CheckButtonCellDelegate
{
public:
    static constexpr int kRefreshIntervalMs = 3000;
    static constexpr int kTemperatureIntervalMs = 60000;

    struct Services {
        TaskLister::Services lister;
        // Counts "process_manager_close"; nothing is counted when null.
        PzFeatureTracker* usage = nullptr;
        // Shows the alert of a force quit that failed; none is shown when null.
        AlertPresenter* alerts = nullptr;
        // The system's CPU load and memory use as fractions, read on the page's worker; nothing
        // when not read (the label keeps what it shows). Null: the label is not refreshed.
        std::function<std::optional<double>()> cpuLoad;
        std::function<std::optional<double>()> memoryUse;
        // The start disk's temperature in degrees, read on the worker every 60 s; nothing while
        // the disk has none to tell (the label shows "--").
        std::function<std::optional<int>()> diskTemperature;

        static Services from(const AppServices& app);
    };

    explicit TaskManagerViewController(const AppServices& app);
    explicit TaskManagerViewController(Services services);
    ~TaskManagerViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // The "加速" button: SIGKILL to the ticked applications; the rows of those it reached go.
    void closeButtonAction();
    // The refresh button: every row goes and the applications are listed anew, ticked.
    void refButtonAction();
    // A row's check box.
    void changeCloseButtonState(int row);
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    // The header's box.
    void setAllSelectOrNoSelect();

    // ---- state, for the page's own widgets and for tests ----
    const TaskRows& rows() const { return m_rows; }
    BgTableView* listTableView() const { return m_listTableView; }
    TaskManagerTableModel* tableModel() const { return m_model; }
    TextImageButton* closeBut() const { return m_closeBut; }
    OnlyImageButton* refButton() const { return m_refButton; }
    HeaderCheckBox* selectAllButton() const { return m_selectAllButton; }
    QLabel* cpuLabel() const { return m_cpuLabel; }
    QLabel* memoryLabel() const { return m_memoryLabel; }
    QLabel* temperatureLabel() const { return m_temperatureLabel; }
    // How many listings were applied.
    int listingsApplied() const { return m_listingsApplied; }

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    struct Tick {
        TaskLister::Result listing;
        std::optional<double> cpu;
        std::optional<double> memory;
    };
    void startListing();
    void applyTick(Tick tick);
    void changeSelectAllButton();
    void reloadTable();
    static void showLoad(QLabel* label, std::optional<double> fraction);

    Services m_services;
    std::shared_ptr<TaskLister> m_lister;
    TaskRows m_rows;
    int m_listingsApplied = 0;

    QPointer<BgTableView> m_listTableView;
    QPointer<TaskManagerTableModel> m_model;
    QPointer<CheckButtonCell> m_checkBoxCell;
    QPointer<HeaderCheckBox> m_selectAllButton;
    QPointer<TextImageButton> m_closeBut;
    QPointer<OnlyImageButton> m_refButton;
    QPointer<QLabel> m_cpuLabel;
    QPointer<QLabel> m_memoryLabel;
    QPointer<QLabel> m_temperatureLabel;

    RepeatingWork m_refresh;
    RepeatingWork m_temperature;
    // Work that comes back to the main thread after the page is gone is dropped (declared last).
    LifeToken m_life;
};
