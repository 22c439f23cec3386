#pragma once

#include "Public/AppServices.h"

#include "Platform/BackgroundWork.h"
#include "Public/CProgressView.h"
#include "Public/CheckButtonCell.h"
#include "Public/LagImageATextCell.h"
#include "Public/OnlyImageButton.h"
#include "Public/SocialOutlineView.h"
#include "Public/TextImageButton.h"
#include "RightView/CleanJunker/JunkOutlineModel.h"
#include "RightView/CleanJunker/QvApplicationJunkNameCell.h"
#include "Public/junkView.h"
#include "RightView/CleanJunker/FastTypeViewDelegate.h"
#include "RightView/CleanJunker/Tool/JunkCleaner.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"
#include "RightView/PageViewController.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CleanJunkerListView;
class FastCleanScanFile;
class FileOperations;
class FullDiskAccessAuthorizer;
class PzFeatureTracker;
class Workspace;

// The junk cleaner, the home page (page 0). Four screens, one in front at a time:
//  - landing (mainView): the scan button;
//  - scanning (scanView): the progress bar, the path being scanned and the stop button;
//  - overview (detailView): one row per junk category with its size and check box, the total of
//    what is selected, the clean button, the back-home button and, after a clean, its result;
//  - category detail (subDetailView): the tree of one category, where lines are chosen one by one.
//
// The page works through the engines of its Services: the scan runs on the global queue
// (runInBackground), its reports reach the page through the scan's sink, and its six category trees
// come back on the main queue; the page owns the trees from then on. A clean runs on the global
// queue too and changes the trees without locks: while it runs every control that could reach them
// is disabled and the detail outline is detached from them, and navigation may not leave the page
// (isCanClick answers false) until the clean's completion is back on the main queue, which it
// always is, also when the clean fails with an exception. Nothing comes back once the page is gone.
//
// Everything here belongs to the main thread.
class CleanJunkerViewController : public PageViewController,
                                  public FastTypeViewDelegate,
                                  public CheckButtonCellDelegate
{
public:
    // What the page works with. The scanner and the cleaner are the page's own (a scan or a clean
    // still running when the page goes keeps its engine until it ends); the rest is not owned and
    // must outlive the page and whatever it started.
    struct Services {
        std::shared_ptr<FastCleanScanFile> scanner;
        std::shared_ptr<JunkCleaner> cleaner; // its clean runs on the worker thread
        FullDiskAccessAuthorizer* fullDiskAccess = nullptr;
        // The full-disk-access prompt: runs modally and answers 1 (the user went to the settings)
        // or 0 (closed).
        std::function<int()> fullDiskAccessPrompt;
        FileOperations* files = nullptr;  // whether a chosen item is still there; folder or not
        Workspace* workspace = nullptr;   // opens a folder, reveals anything else
        PzFeatureTracker* usage = nullptr; // counts the scan and the clean

        // The program's own: a scanner and a cleaner of the page's own over app, the
        // full-disk-access tester and the prompt window FullDiskAccessViewController.
        static Services from(const AppServices& app);
    };

    // The page over the program's services.
    explicit CleanJunkerViewController(const AppServices& app);
    explicit CleanJunkerViewController(Services services);
    ~CleanJunkerViewController() override;

    int getViewID() override;
    // False only while a clean runs.
    bool isCanClick() override;

    // ---- scan (landing and scanning screens) ----

    // The scan button: counts the usage event, asks for full disk access where the system guards
    // private folders (the answer 1 ends here, the landing screen staying), then shows the scanning
    // screen, drops the previous scan's rows and trees and scans on the global queue.
    void beginScanFile();
    // The scanner finished category index: the bar shows JunkCategory::progressAfter(index) per
    // cent, clamped.
    void getProgress(int index);
    // The scanner visited path. The path line is repainted at most ten times a second; the latest
    // path is always the one shown in the end. Its tool tip shows the whole path as it is.
    void getPath(const QString& path);
    // The stop button: the scanner skips what is left and returns the six categories.
    void stopButtonAction();
    // The back-home button: back to the landing screen. The rows stay until the next scan.
    void backHomeButtonAction();

    // ---- overview ----

    // Builds the overview from allTypeArr: six rows with their first check states, the total text
    // and the clean button. On the main thread it builds at once; elsewhere it is queued there.
    void addDetailView();
    // The total text "%@垃圾将被清理" for totalSize.
    void setTotalSizeLabel();
    // The clean button is enabled when some direct child of a category root is selected (state 1
    // or 2).
    void changeCleanButtonEnabled();
    // The full-disk-access status: 2 granted, 1 denied, 0 not determined.
    int getAuthorizationStatus();
    // A row's check box: selects or deselects its whole category (JunkSelection::toggleCategory).
    void checkBoxButtonAction(qint32 tag) override;
    // A row's detail button: opens the category detail screen for category tag.
    void detailButtonAction(qint32 tag) override;
    // Recomputes every row's state and the total from the trees.
    void updateOverviewSelectionUI();

    // ---- category detail ----

    // The back button of the detail screen: back to the overview, recomputed.
    void backToDetailButtonAction();
    // The check box of a line was clicked.
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    // Toggles the line at index (JunkSelection::toggleLine) and refreshes the outline and labels.
    void outlineCheckboxClicked(const QModelIndex& index);
    // The open button of a line: a folder is opened in the file manager, anything else revealed.
    void openFinderButtonClicked(const QModelIndex& index);
    // The select-all check box: nothing for an empty category, else all or none.
    void setAllSelectOrNoSelect();
    // The selection label and the select-all image for the category shown.
    void updateSelectionUI();
    // Sorts the application-junk category by applicationJunkSortKey in the chosen direction and
    // shows the sort indicator on the sorted column.
    void sortApplicationJunk();
    // A click on a column header of the outline; only Name and Size of the application-junk
    // category sort.
    void outlineViewDidClickTableColumn(int column);

    // ---- clean ----

    // The clean button: marks the page busy, disables the controls and cleans on the global queue.
    void beginCleanFile();
    // The clean is over (main thread): rows reset to what is left in each category, result text.
    void cleanEnd();
    // Shows the result of the last clean in the total label.
    void cleanTotalSize();

    // ---- state, for the page's own screens and for tests ----

    // The category roots of the last scan, in category order.
    const KwTreeNode::NodeList& allTypeArr() const { return *m_allTypeArr; }
    // Replaces the category trees (drops the detail outline's view of the old ones). The overview is
    // built from them by addDetailView().
    void setAllTypeArr(KwTreeNode::NodeList categories);
    const QList<CleanJunkerListView*>& allListViewArr() const { return m_allListViewArr; }
    qint64 totalSize() const { return m_totalSize; }
    // What the last clean removed, in bytes, and how many items it could not remove.
    qint64 cleanTotalSizeValue() const { return m_cleanTotalSize; }
    qint64 cleanFailedCount() const { return m_cleanFailedCount; }
    KwTreeNode* selectTreeNode() const { return m_selectTreeNode; }
    qint32 aSelectAllState() const { return m_aSelectAllState; }
    // The image the select-all check box shows.
    QString selectAllImageName() const { return m_selectAllImageName; }
    bool showingApplicationJunk() const { return m_showingApplicationJunk; }
    bool applicationJunkSortAscending() const { return m_applicationJunkSortAscending; }
    // "title" or "nodeSize".
    QString applicationJunkSortKey() const { return m_applicationJunkSortKey; }
    // Whether a scan is running.
    bool isScanning() const { return m_scanning; }

    TextImageButton* scanBut() const { return m_scanBut; }
    TextImageButton* cleanBut() const { return m_cleanBut; }
    CProgressView* progressView() const { return m_progressView; }
    QWidget* mainView() const { return m_mainView; }
    junkView* scanView() const { return m_scanView; }
    QLabel* pathLabel() const { return m_pathLabel; }
    TextImageButton* stopButton() const { return m_stopButton; }
    QWidget* detailView() const { return m_detailView; }
    QLabel* totalSizeLabel() const { return m_totalSizeLabel; }
    QLabel* completedLabel() const { return m_completedLabel; }
    OnlyImageButton* backHomeButton() const { return m_backHomeButton; }
    QWidget* subDetailView() const { return m_subDetailView; }
    OnlyImageButton* backToDetailButton() const { return m_backToDetailButton; }
    QLabel* subDetailTitleLabel() const { return m_subDetailTitleLabel; }
    QLabel* selectFileLabel() const { return m_selectFileLabel; }
    QLabel* normalLable() const { return m_normalLable; }
    SocialOutlineView* socialOutlineView() const { return m_socialOutlineView; }
    JunkOutlineModel* outlineModel() const { return m_outlineModel; }
    QAbstractButton* selectAllButton() const { return m_selectAllButton; }

    // The landing screen's text colours: dark for titles (20 points or more), grey for the rest.
    // Walks every widget below view.
    static void styleLandingLabelsInView(QWidget* view);

    // format with each "%@", "%d" or "%ld" replaced by the next of values, in order. A value is
    // never read as a placeholder itself.
    static QString fillIn(const QString& format, const QStringList& values);

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    // A font of the page: the application's face at a size in pixels.
    static QFont fontOfSize(int pixelSize, QFont::Weight weight = QFont::Normal);
    // A plain-text label of the page at frame; color, when valid, is its text colour.
    static QLabel* makeLabel(QWidget* parent, const QRect& frame, const QFont& font, Qt::Alignment alignment,
                             const QColor& color = QColor());

    // Set-up of the four screens (CleanJunkerViewController.cpp and ...Detail.cpp).
    void buildLandingScreen(QWidget* root);
    void buildScanScreen(QWidget* root);
    void buildOverviewScreen(QWidget* root);
    void buildDetailScreen(QWidget* root);
    void outlineViewTitleCheckBox();
    void setupOutlineHeaderButton();

    // The scan's trees are back on the main queue.
    void scanEnded(KwTreeNode::NodeList categories);
    void showPath();
    // Deletes the overview rows.
    void removeRows();
    // The number of categories that have both a tree and a row.
    int categoryCount() const;
    void showScreen(QWidget* screen);
    void setSelectAllImage(const QString& name);
    // Reloads the outline after the tree changed, keeping what was unfolded and the scroll place.
    void reloadOutline();
    // The clean's completion, on the main queue.
    void cleanFinished(const JunkCleaner::Result& result);

    QPointer<TextImageButton> m_scanBut;
    QPointer<TextImageButton> m_cleanBut;
    QPointer<CProgressView> m_progressView;
    // Shared with a running clean, so that the trees outlive the page if it goes first.
    std::shared_ptr<KwTreeNode::NodeList> m_allTypeArr;
    QList<CleanJunkerListView*> m_allListViewArr;
    qint64 m_totalSize = 0;
    qint64 m_cleanTotalSize = 0;
    qint64 m_cleanFailedCount = 0;
    bool m_isCanClick = false;
    QPointer<QAbstractButton> m_selectAllButton;
    QString m_selectAllImageName;
    KwTreeNode* m_selectTreeNode = nullptr;
    qint32 m_aSelectAllState = 0;
    bool m_showingApplicationJunk = false;
    bool m_applicationJunkSortAscending = false;
    QString m_applicationJunkSortKey;
    bool m_scanning = false;

    QPointer<QWidget> m_mainView;
    QPointer<junkView> m_scanView;
    QPointer<QLabel> m_pathLabel;
    QPointer<TextImageButton> m_stopButton;
    QPointer<QWidget> m_detailView;
    QPointer<QLabel> m_totalSizeLabel;
    QPointer<QLabel> m_completedLabel;
    QPointer<OnlyImageButton> m_backHomeButton;
    QPointer<QWidget> m_subDetailView;
    QPointer<OnlyImageButton> m_backToDetailButton;
    QPointer<QLabel> m_subDetailTitleLabel;
    QPointer<QLabel> m_selectFileLabel;
    QPointer<QLabel> m_normalLable;
    QPointer<SocialOutlineView> m_socialOutlineView;
    QPointer<JunkOutlineModel> m_outlineModel;
    QPointer<CheckButtonCell> m_checkBoxCell;
    QPointer<LagImageATextCell> m_originalJunkNameCell;
    QPointer<QvApplicationJunkNameCell> m_applicationJunkNameCell;

    // The path line's pace: the latest path waits for the timer when one was shown just before.
    QPointer<QTimer> m_pathTimer;
    QString m_pendingPath;
    QString m_shownPath;

    const Services m_services;
    // Work that comes back to the main queue after the page is gone is dropped. Last, so it goes first.
    LifeToken m_life;
};
