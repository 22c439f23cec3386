#pragma once

#include "Public/AppServices.h"

#include "Public/CheckBoxImage.h"
#include "Platform/BackgroundWork.h"
#include "Platform/ProtectedFolders.h"
#include "Public/CheckButtonCell.h"
#include "Public/CustomTableView.h"
#include "Public/HeaderCheckBox.h"
#include "Public/OnlyImageButton.h"
#include "Public/TextImageButton.h"
#include "RightView/FileErase/DragView.h"
#include "RightView/FileErase/DragViewDelegate.h"
#include "RightView/FileErase/FileShareTableModel.h"
#include "RightView/FileErase/ShredProgressWindowControllerDelegate.h"
#include "RightView/FileErase/Tool/FileObj.h"
#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"
#include "RightView/PageViewController.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EraseCalls;
class FileOperations;
class PathFileSystem;
class PzFeatureTracker;
class ScanFileSystem;
class ShredProgressWindowController;
class UserDefaults;
class Workspace;

// The file shredder (page 6). The user adds files and folders to a list, by the panel ("添加") or by
// dropping them on the page, ticks the ones to destroy and presses "擦除". The shred window then
// asks for confirmation; once given, the ticked folders are expanded into their contents, the
// ordered list goes to a fresh engine that the page runs on a worker of its own, its progress is
// relayed to the window as it comes, and at the end the window shows the success or the failure
// view and the ticked rows leave the list.
//
// The list never takes "/", the home folder, a folder holding it or a system root, however the
// path is spelled, and refuses a whole batch that has an item on an NTFS volume. Navigation may
// leave the page except while the shred window is open. Main thread only.
class FileShareController : public PageViewController,
                            public DragViewDelegate,
                            public ShredProgressWindowControllerDelegate,
                            public CheckButtonCellDelegate
{
public:
    // What the page works with. from() gives the program's own; tests give their own engine, panel
    // and window runners.
    struct Services {
        QString homeFolder;
        FileOperations* files = nullptr;        // reads the rows' entries and what is left at the end
        ScanFileSystem* scanFiles = nullptr;    // spells and tells chosen paths
        PathFileSystem* pathFileSystem = nullptr; // tells NTFS volumes
        UserDefaults* defaults = nullptr;       // the erase method of the shred window
        PzFeatureTracker* usage = nullptr;      // counts an erase
        Workspace* workspace = nullptr;         // opens the NTFS notice's link
        // The folders never taken whole nor erased into (the door's); none: no such folder.
        std::function<ProtectedFolders()> protectedFolders;
        // A fresh engine for each run; the page runs it off the main thread.
        std::function<std::shared_ptr<RemoveFileAndFolder>()> makeEngine;
        // The erase list of the rows: the ticked ones, each after what it holds.
        std::function<std::vector<FileObjPtr>(const std::vector<FileObjPtr>& rows)> eraseListFor;
        // Shows the "添加" panel over parent's window, starting in "/", and returns at once; done
        // gets the chosen paths, or nothing after a cancel.
        std::function<void(QWidget* parent, std::function<void(std::optional<QStringList>)> done)> openPanel;
        // Runs the shred window application-modally; returns once it has closed.
        std::function<void(ShredProgressWindowController* window)> runShredWindow;
        // Runs the NTFS notice modally over parent's window.
        std::function<void(QWidget* parent)> runNTFSWindow;

        static Services from(const AppServices& app);
    };

    // The page over the program's services.
    explicit FileShareController(const AppServices& app);
    explicit FileShareController(Services services);
    ~FileShareController() override;

    int getViewID() override;
    bool isCanClick() override;

    // ---- adding ----
    void selectFileButtonAction() override;
    void viewDragAction(const QStringList& paths) override;
    // The chosen paths of the panel or of a drop.
    void addPaths(const QStringList& paths);
    void addFileToArr(const QString& path, bool isDir);
    void showNTFSWindow();

    // ---- the list ----
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    void selectListButton(int row);
    void setAllSelectOrNoSelect();
    void changeSelectAllButtonState();
    // 0 nothing ticked (or no rows), 1 some rows ticked, 2 every row ticked.
    int returnSelectAllState() const;
    void emptyListButtonAction();
    void backHomeButtonAction();

    // ---- erasing ----
    void erasreButtonAction();
    void doDeleteButtonClick() override;
    void cancelShred() override;
    void viewLog() override {}
    void showEndShred(const RemoveFileAndFolder::Result& result);

    // ---- state, for the page's own widgets and tests ----
    const std::vector<FileObjPtr>& valueArr() const { return m_valueArr; }
    int aSelectAllState() const { return m_aSelectAllState; }
    QString selectAllImageName() const { return m_selectAllImageName; }
    bool isFailedWipe() const { return m_isFailedWipe; }
    bool isCancel() const { return m_isCancel; }
    ShredProgressWindowController* shredProgessWC() const { return m_shredProgessWC.get(); }
    RemoveFileAndFolder* removeFileAndFolder() const { return m_removeFileAndFolder.get(); }
    CustomTableView* valueTableView() const { return m_valueTableView; }
    FileShareTableModel* tableModel() const { return m_model; }
    QWidget* listView() const { return m_listView; }
    QWidget* dragView() const { return m_dragView; }
    DragView* dragFileView() const { return m_dragFileView; }
    DragView* listDragView() const { return m_listDragView; }
    TextImageButton* addFileBut() const { return m_addFileBut; }
    TextImageButton* wipeFileButton() const { return m_wipeFileButton; }
    OnlyImageButton* backHome() const { return m_backHome; }
    OnlyImageButton* emptylistButton() const { return m_emptylistButton; }
    OnlyImageButton* addFileButton() const { return m_addFileButton; }
    QAbstractButton* selectAllButton() const { return m_selectAllButton; }

protected:
    void loadView(QWidget* view) override;
    void viewDidLoad() override;

private:
    void showList(bool list);
    void setSelectAllImage(const QString& name);
    void reloadTable();

    Services m_services;
    std::vector<FileObjPtr> m_valueArr;
    std::shared_ptr<RemoveFileAndFolder> m_removeFileAndFolder;
    std::unique_ptr<ShredProgressWindowController> m_shredProgessWC;
    int m_aSelectAllState = 0;
    QString m_selectAllImageName = CheckBoxImage::forState(CheckBoxImage::State::All);
    bool m_isFailedWipe = false;
    bool m_isCancel = false;
    bool m_isCanClick = false;

    QPointer<HeaderCheckBox> m_selectAllButton;
    QPointer<TextImageButton> m_addFileBut;
    QPointer<TextImageButton> m_wipeFileButton;
    QPointer<CustomTableView> m_valueTableView;
    QPointer<FileShareTableModel> m_model;
    QPointer<CheckButtonCell> m_checkCell;
    QPointer<QWidget> m_listView;
    QPointer<QWidget> m_dragView;
    QPointer<DragView> m_dragFileView;
    QPointer<DragView> m_listDragView;
    QPointer<OnlyImageButton> m_backHome;
    QPointer<OnlyImageButton> m_emptylistButton;
    QPointer<OnlyImageButton> m_addFileButton;

    // The stop flag of the run in work, shared with its worker.
    std::shared_ptr<std::atomic<bool>> m_stop;

    // Reports that come back after the page is gone are dropped (declared last).
    LifeToken m_life;
};
