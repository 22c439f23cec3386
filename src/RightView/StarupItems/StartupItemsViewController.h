#pragma once

#include "Public/AppServices.h"

#include "Platform/BackgroundWork.h"
#include "Public/CheckButtonCell.h"
#include "RightView/PageViewController.h"
#include "Public/LoginItemOpenPanel.h"
#include "RightView/StarupItems/Tool/StartupItemLists.h"
#include "RightView/StarupItems/Tool/StartupItemRemover.h"
#include "RightView/StarupItems/Tool/StartupItemSources.h"

#include "Public/BgTableView.h"
#include "Public/HeaderCheckBox.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "RightView/StarupItems/StartupItemsTableModel.h"

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <memory>

class PzFeatureTracker;

// The startup items (page 7): one table of the login items, launch agents, launch daemons and
// privileged helper tools, with a check box, icon, name and path, kind and remove button per row, a
// select-all box in the header, the "移除" button for the chosen rows and the add button for new
// login items.
//
// Each refresh, on the global queue, lists what is on the disk now: the agents and daemons (a file
// gone or replaced since leaves the list, one added joins it) and the login items, merged. Every
// navigation click, every change of the login-item list and every addition asks for one. The
// shown list and the choice are main-thread data: a refresh's list replaces them in the same step
// as the table reloads, so a row's check box and remove button always act on the record shown in
// that row. Removal runs on the main thread.
class StartupItemsViewController : public PageViewController, public CheckButtonCellDelegate
{
public:
    // What the page works with. from() gives the program's own; tests give folders of their own,
    // a login-item list and a deleter, and a stand-in for the open panel.
    struct Services {
        StartupItemSources::Services sources;
        StartupItemRemover::Services removal; // its sources is set to the page's own engine
        // Shows the add button's panel over the page's window and returns; done gets the chosen
        // items, or nothing after a cancel.
        std::function<void(QWidget* parent, LoginItemOpenPanel::Done done)> openPanel;
        // Counts the uses of removing and adding; nothing is counted when null.
        PzFeatureTracker* usage = nullptr;

        static Services from(const AppServices& app);
    };

    // The page over the program's services.
    explicit StartupItemsViewController(const AppServices& app);
    explicit StartupItemsViewController(Services services);
    ~StartupItemsViewController() override;

    int getViewID() override;
    // Refreshes the list and lets navigation go on.
    bool isCanClick() override;

    // The first scan (viewDidLoad runs it): follows the login-item list and refreshes.
    void getAllItmes();
    // Starts a refresh, unless one is under way or a removal runs.
    void updateLoginItemsList();
    // A row's check box.
    void setHideStar(int row);
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    // The header check box.
    void setAllSelectOrNoSelect();
    // The header image and the remove button after the choice changed.
    void changeSelectAllButtonState();
    // A row's remove button: removes the record shown in that row.
    void removeItemsAction(int row);
    // The "移除" button: removes the chosen records.
    void removeButtonActoion();
    // The add button: the open panel, then the chosen items at the end of the login items.
    void addButtonAction();

    // ---- state, for the page's own widgets and for tests ----
    const StartupItemLists& lists() const { return m_lists; }
    StartupItemSources& sources() { return *m_sources; }
    bool isScan() const { return m_isScan; }
    bool isDeleteing() const { return m_isDeleteing; }
    QString selectAllImageName() const { return m_selectAllImageName; }
    BgTableView* listTableView() const { return m_listTableView; }
    StartupItemsTableModel* tableModel() const { return m_model; }
    TextImageButton* removeBut() const { return m_removeBut; }
    OnlyImageButton* addBut() const { return m_addBut; }
    QAbstractButton* selectAllButton() const { return m_selectAllButton; }

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    void loginItemsListDidChange();
    void finishRefresh(std::optional<JtLoginStartItemList> list, quint64 removals);
    // The refresh asked for while none could start, once one can.
    void runWantedRefresh();
    void removeRecords(const JtLoginStartItemList& records);
    void finishAdding(const std::optional<QList<QUrl>>& chosen);
    void setSelectAllImage(const QString& name);
    void reloadTable();

    Services m_services;
    std::shared_ptr<StartupItemSources> m_sources;
    StartupItemRemover m_remover;
    StartupItemLists m_lists;
    int m_observerToken = 0;
    bool m_isScan = false;
    bool m_isDeleteing = false;
    // A refresh was asked for while it could not run, and runs once it can.
    bool m_refreshAgain = false;
    // How many removals ran: a refresh that overlapped one shows its list only after another.
    quint64 m_removals = 0;
    QString m_selectAllImageName;

    QPointer<BgTableView> m_listTableView;
    QPointer<StartupItemsTableModel> m_model;
    QPointer<CheckButtonCell> m_checkBoxCell;
    QPointer<TextImageButton> m_removeBut;
    QPointer<OnlyImageButton> m_addBut;
    QPointer<HeaderCheckBox> m_selectAllButton;

    // Work that comes back to the main thread after the page is gone is dropped (declared last).
    LifeToken m_life;
};
