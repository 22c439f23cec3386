#pragma once

#include "Public/CheckBoxImage.h"
#include "Platform/BackgroundWork.h"
#include "Public/CProgressView.h"
#include "Public/CheckButtonCell.h"
#include "Public/NewOutlineView.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "Public/DragOneFileView.h"
#include "Public/DragOneFileViewDelegate.h"
#include "Public/MarkSureDeleteWCDelegate.h"
#include "RightView/LagFiles/LagFileOutlineModel.h"
#include "RightView/LagFiles/ProgressWindowController.h"
#include "RightView/LagFiles/ProgressWindowControllerDelegate.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/LagFiles/Tool/ControllerDelegate.h"
#include "RightView/LagFiles/Tool/Progress.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

struct AppServices;
class AlertPresenter;
class ListFileViewControllerDelagate;

// The large-file screen: the start view (a drop target and "添加") and the list view (the progress
// strip while the scan runs, the size-sorted outline with its check boxes, and the selection strip
// with the delete button). The screen runs the scan and the deletion on its workers (through its
// LifeToken) with their stop flags and its pause switch; the outline is published every 2 s, so the
// window never waits for the scan. The check boxes and the deletion work only while no scan runs
// (done, stopped or paused).
class ListFileViewController : public DragOneFileViewDelegate,
                               public MarkSureDeleteWCDelegate,
                               public ControllerDelegate,
                               public ProgressWindowControllerDelegate,
                               public CheckButtonCellDelegate
{
public:
    struct Services {
        Controller::Services controller;
        // Shows the alert that tells what a deletion could not remove.
        AlertPresenter* alerts = nullptr;
        // The folder the panel opens at.
        QString startFolder;
        // The folder panel: the first chosen folder, or empty when it ended without one.
        std::function<QString(QWidget* parent, const QString& startFolder)> chooseFolder;
        // Runs the delete confirmation window with the screen as its delegate.
        std::function<void(QWidget* parent, MarkSureDeleteWCDelegate* delegate)> confirmDelete;
        // Shows the deletion's progress window (modal to the application, without blocking here).
        std::function<void(ProgressWindowController* window)> showProgress;
        int tickMs = 2000;
        int removeDelayMs = 500;

        static Services from(const AppServices& app);
    };

    explicit ListFileViewController(Services services);
    ~ListFileViewController() override;

    // Builds the two views under parent.
    void loadView(QWidget* parent);
    QWidget* aLoadView() const { return m_aLoadView; }
    QWidget* listView() const { return m_listView; }

    ListFileViewControllerDelagate* detagate() const { return m_detagate; }
    void setDetagate(ListFileViewControllerDelagate* delegate) { m_detagate = delegate; }

    // ---- folder choice and scan ----
    void selectFileButtonAction() override;
    void viewDragAction(const QString& path) override;
    void getRootNodeListWithPath(const QString& path);
    void showDetailPage();
    void reloadTreeList() override;
    void pauseButtonAction();
    void stopScanButtonAction();
    void backButtonAction();

    // ---- check boxes ----
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    void setAllSelectOrNoSelect();
    void changeSelectAllButtonState(int state, int count) override;
    void changeDeleteButtonState();
    // A click in the "OpenFinder" or "Pareview" column.
    void rowButtonClicked(const QModelIndex& index);

    // ---- deletion ----
    void deleteFiles();
    void deleteFileButtonAction() override;
    void doRemoveAction();
    void changeProgressWithPoint(int percent, const QString& path) override;
    void stopRemove() override;
    void removeEnd() override;

    // ---- state, for the page and tests ----
    Controller& controller() { return m_controller; }
    // The pause switch the screen hands to every scan it runs.
    const std::shared_ptr<Progress>& pauseSwitch() const { return m_pause; }
    bool isScan() const { return m_isScan; }
    bool isDeleting() const { return m_deleting; }
    int selectAllButSt() const { return m_selectAllButSt; }
    QString selectAllImage() const { return m_selectAllImage; }
    QString pauseImage() const { return m_pauseImage; }
    bool timerActive() const { return m_sortTimer.isActive(); }
    NewOutlineView* outline() const { return m_outline; }
    LagFileOutlineModel* model() const { return m_model; }
    DragOneFileView* dragView() const { return m_dragView; }
    TextImageButton* addFileBut() const { return m_addFileBut; }
    TextImageButton* deleteButton() const { return m_deleteButton; }
    OnlyImageButton* backButton() const { return m_backButton; }
    OnlyImageButton* pauseButton() const { return m_pauseButton; }
    QAbstractButton* stopScanButton() const { return m_stopScanButton; }
    QAbstractButton* selectAllButton() const { return m_selectAllButton; }
    QLabel* progressLabel() const { return m_progressLabel; }
    QLabel* selectCountLabel() const { return m_selectCountLabel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    CProgressView* aProgressView() const { return m_aProgressView; }
    QWidget* progressBgView() const { return m_progressBgView; }
    QWidget* selectLabelView() const { return m_selectLabelView; }
    ProgressWindowController* progressWindow() const { return m_progress; }
    // What the last deletion could not remove, with why.
    const QStringList& lastKeptReport() const { return m_keptReport; }

private:
    void takeFolder(const QString& path);
    // Runs a new scan of path on a worker; its end is told to scanEnded.
    void startScan(const QString& path);
    void scanEnded(const std::shared_ptr<std::atomic<bool>>& stop);
    // Stops the scan running now, if any, letting a paused one go first.
    void stopRunningScan();
    // The selection strip in place of the progress strip; noneText when nothing is checked.
    void finishScanView(const QString& noneText);
    void resumeIfPaused();
    void removalFinished(const Controller::DeletionResult& result);
    void showSelectAllImage(const QString& image);

    Services m_services;
    Controller m_controller;
    ListFileViewControllerDelagate* m_detagate = nullptr;
    bool m_isScan = false;
    bool m_deleting = false;
    int m_selectAllButSt = 0;
    QString m_selectAllImage = CheckBoxImage::forState(CheckBoxImage::State::None);
    QString m_pauseImage = QStringLiteral("pause_normal");
    QTimer m_sortTimer;
    // Held by the screen and every scan it runs: a pause outlives the scan it paused.
    std::shared_ptr<Progress> m_pause = std::make_shared<Progress>();
    // The stop flag of the scan running now (null when none runs).
    std::shared_ptr<std::atomic<bool>> m_stopScan;
    std::shared_ptr<std::atomic<bool>> m_stopRemove;
    QStringList m_keptReport;

    QPointer<QWidget> m_aLoadView;
    QPointer<QWidget> m_listView;
    QPointer<DragOneFileView> m_dragView;
    QPointer<TextImageButton> m_addFileBut;
    QPointer<OnlyImageButton> m_backButton;
    QPointer<QLabel> m_titleLabel;
    QPointer<NewOutlineView> m_outline;
    QPointer<LagFileOutlineModel> m_model;
    QPointer<CheckButtonCell> m_checkCell;
    QPointer<QAbstractButton> m_selectAllButton;
    QPointer<QWidget> m_progressBgView;
    QPointer<QLabel> m_progressLabel;
    QPointer<CProgressView> m_aProgressView;
    QPointer<OnlyImageButton> m_pauseButton;
    QPointer<QAbstractButton> m_stopScanButton;
    QPointer<QWidget> m_selectLabelView;
    QPointer<QLabel> m_selectCountLabel;
    QPointer<TextImageButton> m_deleteButton;
    QPointer<ProgressWindowController> m_progress;

    // Work that comes back after the screen is gone is dropped (declared last).
    LifeToken m_life;
};
