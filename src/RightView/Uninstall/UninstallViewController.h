#pragma once

#include "Public/AppServices.h"

#include "Platform/BackgroundWork.h"
#include "Public/CheckButtonCell.h"
#include "RightView/PageViewController.h"
#include "RightView/Uninstall/RelatedFilesCleanDelegate.h"
#include "RightView/Uninstall/Tool/RelatedFilesDeletion.h"
#include "RightView/Uninstall/Tool/UninstallItemWalker.h"
#include "RightView/Uninstall/Tool/UninstallLists.h"

#include "Public/CustomTableView.h"
#include "Public/HeaderCheckBox.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "RightView/Uninstall/UninstallTableModel.h"
#include "RightView/Uninstall/YbRelatedFilesWindowController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>


class FileOperations;
class PathFileSystem;
class PzFeatureTracker;

// What the uninstaller page works with. from(app) gives the program's; tests give folders of their
// own and stand-ins for the windows.
struct UninstallPageServices {
    // The folders walked for the three tabs: applications, widgets, plug-ins.
    QList<QStringList> searchPaths;
    // What the walks record entries through and the related-files window looks at the disk with
    // (needed).
    FileOperations* files = nullptr;
    // What tells the walks a pseudo file system, which they never enter (needed).
    PathFileSystem* fileSystems = nullptr;
    // The feature-use counters of the related-files window's buttons (nothing counted when null).
    PzFeatureTracker* usage = nullptr;
    // The related-files list of an application bundle (any thread).
    std::function<std::optional<YbAppItemList>(const QString& path)> relatedFiles;
    // Whether something is still at a path, once an uninstall is over.
    std::function<bool(const QString& path)> isThere;
    // Where a confirmed uninstall goes (the delete executor and its progress window).
    std::function<std::shared_ptr<RelatedFilesDeletion>()> makeDeletion;
    // Runs the related-files window modally; the page keeps the window until the next uninstall.
    std::function<void(YbRelatedFilesWindowController& window)> runWindow;
    // How many removals the program's guarded deleter has made so far, on every page: the sizes
    // shown are measured again when the page is shown after this moved (never when null).
    std::function<quint64()> removals;

    static UninstallPageServices from(const AppServices& app);
};

// The uninstaller (page 2): three tabs (applications, widgets, plug-ins) listing what can be
// uninstalled with icon, name, identifier, version and size; search by name, sort by name or size,
// check boxes with a select-all box in the header, and an uninstall button for the chosen entries
// and one for each row, both opening the related-files window.
//
// The start-up scan walks the folders on the global queue and adds the applications one row at a
// time; each application's related files and size are computed on the global queue, at most two
// at a time, and a refresh of the applications tab drops those not yet started. Widgets and
// plug-ins are sized when their size is first shown. Everything else, and every list, belongs to
// the main thread: work off it is handed only copies and the walker, and what it finds comes back
// through the page's life token.
class UninstallViewController : public PageViewController, public RelatedFilesCleanDelegate, public CheckButtonCellDelegate
{
public:
    // The page over the program's services.
    explicit UninstallViewController(const AppServices& app);
    explicit UninstallViewController(UninstallPageServices services);
    ~UninstallViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // The start-up scan of the three tabs (begimScanFile runs it once the view is built).
    void begimScanFile();
    // The refresh button: walks the current tab's folders again, on the main thread; the column
    // title and the label count the rows once they have arrived.
    void refButtonAction();
    // The tab control: shows a tab, unfiltered.
    void segmentClickAction(int segment);
    // The user edited the search text.
    void controlTextDidChange(const QString& text);
    // The header check box.
    void selectAllButtonAction();
    // A row's check box (the check-box cell reports it).
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    void toggleRow(int row);
    // A click on a column header: "Size" and "appname" sort.
    void tableViewDidClickTableColumn(int column);
    // The uninstall button: the related-files window for the chosen entries of the tab.
    void uninstallAppButtonAction();
    // A row's uninstall button: the related-files window for that row's entry. Both open the
    // window once what it lists was looked at again on the disk, off the main thread.
    void oneAppRemove(int row);
    // The related-files window is done: the entries that are gone leave the lists, the rows shown
    // are those the search text in the field picks, and the column title counts them.
    void completeCleanRelatedFiles() override;
    // The header check box, the label and the uninstall button after the choice changed.
    void changeSelectAllButtonState();

    // ---- state, for the page's own widgets and for tests ----
    const UninstallLists& lists() const { return m_lists; }
    bool isScan() const { return m_isScan; }
    int selectRow() const { return m_selectRow; }
    YbRelatedFilesWindowController* relatedFilesWinController() const { return m_relatedFilesWinController; }
    QString selectAllImageName() const { return m_selectAllImageName; }

    CustomTableView* listViewTabel() const { return m_listViewTabel; }
    UninstallTableModel* tableModel() const { return m_model; }
    QLineEdit* searchBar() const { return m_searchBar; }
    OnlyImageButton* refButton() const { return m_refButton; }
    TextImageButton* uninstallButton() const { return m_uninstallButton; }
    QWidget* typeSegment() const { return m_typeSegment; }
    QAbstractButton* segmentButton(int segment) const;
    QLabel* selectCountLabel() const { return m_selectCountLabel; }
    QAbstractButton* selectAllBut() const { return m_selectAllBut; }

    // The label's text as rich text, with the bold part set in bold.
    static QString labelMarkup(const UninstallLists::SelectionState& state);

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;
    // Shown after files were removed (by any page) since the sizes were measured: they are
    // measured again.
    void viewDidAppear() override;

private:
    // The start-up scan: the walk on the global queue, its rows and end on the main queue.
    void getApplications();
    // An application the walk found (main thread): a new row, and its sizing queued.
    void addApplication(const YbAppItemPtr& record);
    // Queues the computation of an application's related files and size.
    void queueRelatedFiles(const YbAppItemPtr& record);
    // Starts queued computations while fewer than two run.
    void startQueuedRelatedFiles();
    // Sizes a widget or plug-in row the first time its size is shown.
    void sizeOnDemand(const YbAppItemPtr& record);
    // Measures again, off the main thread, every listed entry whose size was measured: an
    // application's related files as they are on the disk now, anything else by its path.
    void measureSizesAgain();
    // Opens the related-files window for records once their lists were looked at again on the
    // disk (and searched, for a record that has none yet) on the global queue; the uninstall
    // actions wait meanwhile.
    void prepareUninstall(const YbAppItemList& records, bool isUninstallOne);
    void openRelatedFilesWindow(QList<YbAppItemList> groups);
    void setNameColumnTitle(const QString& title);
    void setSelectAllImage(const QString& name);
    void setControlsEnabled(bool enabled);
    void reloadTable();

    UninstallPageServices m_services;
    UninstallLists m_lists;
    std::shared_ptr<UninstallItemWalker> m_walker;
    // Applications whose related files are still to be computed, in the order they were found, and
    // how many computations run.
    YbAppItemList m_relatedFilesQueue;
    int m_relatedFilesRunning = 0;
    bool m_isScan = false;
    int m_selectRow = 0;
    bool m_isUninsatllOne = false;
    bool m_isPreparingUninstall = false;
    // The records handed to the related-files window, by identity.
    YbAppItemList m_uninstallingRecords;
    QPointer<YbRelatedFilesWindowController> m_relatedFilesWinController;
    int m_sortedColumn = -1;
    // The deleter's removal count when the sizes were last measured, and whether a measuring runs
    // (or is wanted once it ends).
    quint64 m_removalsMeasured = 0;
    bool m_isMeasuring = false;
    bool m_measureAgain = false;
    QString m_selectAllImageName;

    QPointer<CustomTableView> m_listViewTabel;
    QPointer<UninstallTableModel> m_model;
    QPointer<CheckButtonCell> m_checkBoxCell;
    QPointer<QLineEdit> m_searchBar;
    QPointer<OnlyImageButton> m_refButton;
    QPointer<TextImageButton> m_uninstallButton;
    QPointer<QWidget> m_typeSegment;
    QPointer<QButtonGroup> m_segments;
    QPointer<QLabel> m_selectCountLabel;
    QPointer<HeaderCheckBox> m_selectAllBut;

    // Work that comes back to the main thread after the page is gone is dropped (declared last).
    LifeToken m_life;
};
