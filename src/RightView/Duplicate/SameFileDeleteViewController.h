#pragma once

#include "Public/CheckBoxImage.h"
#include "Platform/BackgroundWork.h"
#include "Public/CProgressView.h"
#include "Public/CheckButtonCell.h"
#include "Public/NewOutlineView.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "RightView/Duplicate/Animation.h"
#include "Public/DragOneFileView.h"
#include "RightView/Duplicate/DuplicateOutlineModel.h"
#include "RightView/Duplicate/DuplicationLeftCell.h"
#include "Public/NewOutlineViewDelegate.h"
#include "Public/DragOneFileViewDelegate.h"
#include "Public/MarkSureDeleteWCDelegate.h"
#include "RightView/Duplicate/Tool/DuplicateDeletion.h"
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"
#include "RightView/Duplicate/Tool/DuplicateResult.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class AlertPresenter;
struct AppServices;
class NotificationCenter;
class PzFeatureTracker;
class SameFileDeleteViewControllerDelegate;
class Workspace;

// The duplicate screen: the start view (a drop target and "添加"), the progress view of a running
// search, and the detail view with the result outline, its categories, the check boxes and the
// deletion.
//
// Every search has a generation: the completion of a search that a newer one replaced is dropped,
// and a new search waits until the previous search's worker has returned. A search's front end is
// made on the main thread before its worker starts, so a stop always reaches it.
class SameFileDeleteViewController : public DragOneFileViewDelegate,
                                     public MarkSureDeleteWCDelegate,
                                     public NewOutlineViewDelegate,
                                     public CheckButtonCellDelegate
{
public:
    // What the duplicate screen works with. from() gives the program's own; tests give a file
    // system of their own, scripted panels and no delays.
    struct Services {
        // The folder searched first (the user's home).
        QString homeFolder;
        // A new scan front end for each search.
        std::function<std::shared_ptr<DuplicateFilesOpt>()> makeFrontEnd;
        // The checks and the removal of the deletion.
        std::function<DuplicateDeletion::Services()> deletionServices;
        // The folder panel: the first chosen folder, or empty when it ended without one.
        std::function<QString(QWidget* parent, const QString& startFolder)> chooseFolder;
        // Runs the delete confirmation window modally with the screen as its delegate.
        std::function<void(QWidget* parent, MarkSureDeleteWCDelegate* delegate)> confirmDelete;
        // The walk options handed to every search: hidden entries and system folders stay out.
        _SEARCH_OPTION searchOption{false, false};
        // Delays in milliseconds: progress poll, result view, start view after a stop, deletion start.
        int pollMs = 100;
        int detailDelayMs = 1000;
        int stopDelayMs = 1500;
        int removeDelayMs = 500;
        // Opens a file or shows it in its folder (the context menu); nothing when null.
        Workspace* workspace = nullptr;
        // Counts the uses of the deletion; nothing is counted when null.
        PzFeatureTracker* usage = nullptr;
        // Asks before the last copy of a group is chosen and tells what stayed after a deletion;
        // with none, every alert declines.
        AlertPresenter* alerts = nullptr;
        // Where the category cells tell the screen of a click.
        NotificationCenter* notifications = nullptr;

        static Services from(const AppServices& app);
    };

    explicit SameFileDeleteViewController(Services services);
    ~SameFileDeleteViewController() override;

    // Builds the three views (owned by parent once placed).
    void loadViews(QWidget* parent);
    QWidget* view() const { return m_fristView; }
    QWidget* fristView() const { return m_fristView; }
    QWidget* progressageView() const { return m_progressageView; }
    QWidget* detailView() const { return m_detailView; }

    SameFileDeleteViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(SameFileDeleteViewControllerDelegate* delegate) { m_delegate = delegate; }

    // ---- folder choice and search (5.105) ----
    void clickScanBtn();
    void viewDragAction(const QString& path) override;
    void updatePathString(const QString& path);
    void searchBtnClicked();
    void getPathForSreachDuplicate();
    void getPrograss();
    // Moves the bars to a progress value: below 6 nothing moves, and they never move back within
    // a search.
    void showPrograssValue(quint64 value);
    void stopScanBtnClicked();
    void backButtonAction();

    // ---- result and selection (5.106) ----
    void segmentSelect(int segment);
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    void setAllSelectOrNoSelect(bool on);
    void sortByColumn(int column);
    void listRightMouseDown(QMouseEvent* event) override;
    // The context menu's two actions for a file row.
    void openFinderWhenClickItems(const QString& path);
    void showInFinderWhenClickItems(const QString& path);

    // ---- deletion (5.107) ----
    void removeBtnClicked();
    void deleteFileButtonAction() override;
    void doRemoveDuplicateAction();
    void stopRemoveBtnClicked();

    // ---- state, for the page and tests ----
    const DuplicateResult& result() const { return m_result; }
    DuplicateResult& result() { return m_result; }
    QString searchPath() const { return m_searchPath; }
    bool bSearchFinished() const { return m_bSearchFinished; }
    bool isSearching() const { return m_workerRunning; }
    bool isDeleting() const { return m_deleting; }
    bool duplicateScaned() const { return m_duplicateScaned; }
    bool isStopScan() const { return m_isStopScan; }
    quint64 searchGeneration() const { return m_generation; }
    float progressMark() const { return m_progressMark; }
    QString headerImage() const { return m_headerImage; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* nameTextStr() const { return m_nameTextStr; }
    TextImageButton* addFileBut() const { return m_addFileBut; }
    TextImageButton* removeButton() const { return m_removeButton; }
    QPushButton* stopScanBtn() const { return m_stopScanBtn; }
    CProgressView* progressView() const { return m_progressView; }
    NewOutlineView* outline() const { return m_outline; }
    DuplicateOutlineModel* model() const { return m_model; }
    DragOneFileView* dragView() const { return m_dragView; }
    QList<DuplicationLeftCell*> allViewArr() const;
    // The summary text as shown (plain, without the bold markup).
    QString summaryText() const { return m_summary; }
    // Files kept by the last deletion, with why.
    const QStringList& lastDeletionReport() const { return m_keptReport; }

private:
    void startSearch();
    void searchFinished(quint64 generation);
    void delayBtnChangeStateTime(quint64 generation);
    void forwardViewForAnimation();
    void backViewForAnimation();
    void stopPollTimer();
    void showSummary(const QString& text);
    void setSelectCount();
    void changeAllSelectCheckBoxState();
    void setRemoveButtonState();
    void showSameFileSize();
    void reloadOutline();
    void refreshAfterCheck();
    void setSearchControls(bool searching);
    void deleteUpView(const QString& name);
    void deleteFinished();

    Services m_services;
    SameFileDeleteViewControllerDelegate* m_delegate = nullptr;
    DuplicateResult m_result;
    QString m_searchPath;

    // Search state.
    std::shared_ptr<DuplicateFilesOpt> m_duplicateOpt;
    quint64 m_generation = 0;
    bool m_workerRunning = false;
    bool m_pendingSearch = false;
    bool m_isStopScan = false;
    bool m_bSearchFinished = true;
    bool m_duplicateScaned = false;
    float m_progressMark = 0;
    QTimer m_newTimer;

    // Deletion state.
    bool m_deleting = false;
    std::shared_ptr<std::atomic<bool>> m_bStopDelTask;
    bool m_isClickStopRemove = false;
    int m_progressNum = 1;
    QStringList m_keptReport;
    bool m_keptRefused = false; // a copy stayed because the deleter's rules refused it
    bool m_keptFailed = false;  // a copy's removal was tried and failed

    QString m_headerImage = CheckBoxImage::forState(CheckBoxImage::State::None);
    QString m_summary;

    QPointer<QWidget> m_fristView;
    QPointer<QWidget> m_progressageView;
    QPointer<QWidget> m_detailView;
    QPointer<DragOneFileView> m_dragView;
    QPointer<TextImageButton> m_addFileBut;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_nameTextStr;
    QPointer<QLabel> m_imageView;
    QPointer<CProgressView> m_progressView;
    QPointer<Animation> m_animation;
    QPointer<QPushButton> m_stopScanBtn;
    QPointer<OnlyImageButton> m_backToHome;
    QPointer<NewOutlineView> m_outline;
    QPointer<DuplicateOutlineModel> m_model;
    QPointer<CheckButtonCell> m_checkCell;
    QPointer<QAbstractButton> m_headerBox;
    QPointer<TextImageButton> m_removeButton;
    QPointer<QPushButton> m_stopRemoveBtn;
    QPointer<QLabel> m_deleteName;
    QPointer<QLabel> m_deleteImage;
    QList<QPointer<DuplicationLeftCell>> m_allViewArr;
    NotificationCenter& m_notifications;
    int m_refViewToken = 0;

    // Work that comes back after the screen is gone is dropped (declared last).
    LifeToken m_life;
};
