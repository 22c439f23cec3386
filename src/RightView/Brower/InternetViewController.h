#pragma once

#include "Public/AppServices.h"

#include "Platform/BackgroundWork.h"
#include "Public/CheckButtonCell.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "RightView/Brower/BroTableModel.h"
#include "RightView/Brower/BroTableView.h"
#include "RightView/Brower/BrowerButtonCell.h"
#include "RightView/Brower/CloseBrowerWindowController.h"
#include "RightView/Brower/CloseBrowerWindowControllerDelegate.h"
#include "RightView/Brower/Tool/BrowerObj.h"
#include "RightView/Brower/Tool/BrowserCleanerServices.h"
#include "RightView/Brower/Tool/BrowserProcess.h"
#include "RightView/PageViewController.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class BrowserScanner;
class QTimer;

// The browser cleaner (page 3): a start view with the scan button; the scan, which first asks to
// close running browsers, then finds browsers and profiles and counts every category on a worker;
// the result, with the entries on the left and the selected entry's categories with their counts
// on the right, check boxes on both; and the clean of what is checked, which closes the browsers
// concerned first.
//
// While a clean runs (it waits for browsers with the main loop running) the page's controls are
// disabled, a second clean cannot start, and navigation may not leave the page.
class InternetViewController : public PageViewController,
                               public CheckButtonCellDelegate,
                               public CloseBrowerWindowControllerDelegate
{
public:
    // What the page works with. from() gives the program's own; tests give fixture folders and
    // stand-ins for the dialogs.
    struct Services {
        BrowserCleanerServices engine;
        // Runs the close dialog modally (the page keeps the dialog between runs).
        std::function<void(CloseBrowerWindowController& dialog)> runCloseDialog;
        // Counts a usage event.
        std::function<void(const QString& event)> logFeatureUse;
        // How long after asking running browsers to quit the scan starts.
        int scanDelayMs = 1000;

        static Services from(const AppServices& app);
    };

    // The page over the program's services.
    explicit InternetViewController(const AppServices& app);
    explicit InternetViewController(Services services);
    ~InternetViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // The scan button.
    void checkOpenBrower();
    // The back button: the start view, with the list kept.
    void backHomeButtonAction();
    // The clean button.
    void cleanButtonAction();
    // The close dialog's "关闭".
    void closeBrowerButtonAction() override;
    // A check box of either list.
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    // A row of the left list (the entry whose categories the right list shows) or of the right one.
    void selectEntryRow(int row);
    void selectCategoryRow(int row);

    // ---- state, for the page's own widgets and for tests ----
    const BrowerObjList& browserArr() const { return m_browserArr; }
    int broSelectIndex() const { return m_broSelectIndex; }
    bool isScanning() const { return m_isScanning; }
    bool isCleaning() const { return m_isCleaning; }
    CloseBrowerWindowController* closeBroWC() const { return m_closeBroWC; }
    TextImageButton* scanButton() const { return m_scanButton; }
    TextImageButton* cleanButton() const { return m_cleanButton; }
    OnlyImageButton* backHomeButton() const { return m_backHomeButton; }
    BroTableView* leftTableView() const { return m_leftTableView; }
    BroTableView* rightTableView() const { return m_rightTableView; }
    BroTableModel* leftModel() const { return m_leftModel; }
    BroTableModel* rightModel() const { return m_rightModel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QWidget* scanNodeView() const { return m_scanNodeView; }
    QWidget* loadAnView() const { return m_loadAnView; }
    QWidget* subBroScrollView() const { return m_subBroScrollView; }

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    // Runs a scan: the scanning view, the scan on a worker, the result view when it is back.
    void getBrowserArr();
    void changeDetail();
    void changeCleanButtonState();
    // Asks to close the running browsers in note; answers whether the user chose "关闭".
    bool askToClose(const QList<BrowserProcess>& browsers);
    void showStartView();
    void showScanningView();
    void showResultView();
    // Every control of the page usable or not (while a clean runs).
    void setControlsEnabled(bool enabled);
    void reloadTables();

    Services m_services;
    std::shared_ptr<BrowserScanner> m_scanner;
    BrowerObjList m_browserArr;
    int m_broSelectIndex = 0;
    QList<BrowserProcess> m_allOpenId;
    bool m_isClose = false;
    bool m_isCanClick = false;
    bool m_isScanning = false;
    bool m_isCleaning = false;

    QPointer<CloseBrowerWindowController> m_closeBroWC;
    QPointer<QWidget> m_scanNodeView;
    QPointer<QWidget> m_loadBgView;
    QPointer<QWidget> m_loadAnView;
    QPointer<QLabel> m_loadingView;
    QPointer<QTimer> m_loadingTimer;
    QPointer<QWidget> m_detailBGView;
    QPointer<QWidget> m_subBroScrollView;
    QPointer<TextImageButton> m_scanButton;
    QPointer<TextImageButton> m_cleanButton;
    QPointer<OnlyImageButton> m_backHomeButton;
    QPointer<QLabel> m_nameLabel;
    QPointer<BroTableView> m_leftTableView;
    QPointer<BroTableView> m_rightTableView;
    QPointer<BroTableModel> m_leftModel;
    QPointer<BroTableModel> m_rightModel;
    QPointer<BrowerButtonCell> m_leftCheckCell;
    QPointer<BrowerButtonCell> m_rightCheckCell;

    // Work that comes back to the main thread after the page is gone is dropped (declared last).
    LifeToken m_life;
};
