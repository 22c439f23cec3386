#pragma once

#include "Platform/BackgroundWork.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Public/AppServices.h"
#include "RightView/DiskManger/FormatEndViewController.h"
#include "RightView/DiskManger/FristAidViewController.h"
#include "RightView/DiskManger/MakeSureFormatViewController.h"
#include "RightView/DiskManger/RenameViewController.h"
#include "RightView/DiskManger/ShowAidViewControllrt.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "RightView/DiskManger/Tool/DiskPageModel.h"
#include "RightView/DiskManger/Tool/DiskScanState.h"
#include "RightView/DiskManger/Tool/VolumeCommand.h"
#include "RightView/DiskManger/Tool/VolumeObj.h"
#include "RightView/PageViewController.h"

#include <QList>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
class DCustomTableView;
class PzFeatureTracker;
class RepairDiskTableCellView;
class WatchMountUnmount;
class Workspace;

// The disk manager (page 8): the volumes the disk utility reports, internal ones first, then the
// external ones; the selected row shows its six actions (rename, format, eject, open, mount or
// unmount, first aid).
//
// The page's state belongs to the main thread. A scan enumerates the volumes on the global queue
// into a list of its own and hands that whole list over on the main queue; the rows shown stay
// until a scan answers. Scans start at most every 2 s; one asked for meanwhile (a mount anywhere,
// an action's end) runs once as soon as it may. Every action acts on the volume of its row: what
// the volume was is recorded when it is listed, the disk utility is asked again right before the
// command (VolumeCommand), and the command is refused when the volume changed (or is the start
// volume); no scan replaces the list while a dialog that acts on a volume is open. A command that
// is refused or fails says why.
class DiskViewController : public PageViewController
{
public:
    using VolumeList = DiskPageModel::VolumeList;

    struct Services {
        CVolumeMgr::Services engine;
        VolumeEventSource* volumeEvents = nullptr; // mounts and unmounts anywhere rescan the page
        Workspace* workspace = nullptr;            // opens a volume in the file manager
        PzFeatureTracker* usage = nullptr;         // the buttons' usage counters
        AlertPresenter* alerts = nullptr;          // tells why a command was refused or failed
        // Runs a block later on the main thread (the 2 s scan throttle, the 1 s pauses); never empty.
        Scheduler scheduleAfter = dispatchAfter;

        static Services from(const AppServices& app);
    };

    explicit DiskViewController(const AppServices& app);
    explicit DiskViewController(Services services);
    ~DiskViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // Asks for a volume scan. May be called on any thread; a call on another thread is carried to
    // the main queue.
    void getallVolumes();
    // The volumes of the last scan that answered, in scan order. Main thread.
    VolumeList allVolumeArr() const { return m_allVolumeArr; }

    // The table.
    const DiskPageModel& rows() const { return m_rows; }
    bool shouldSelectRow(int row);
    int selectIndex() const { return m_selectIndex; }
    std::shared_ptr<VolumeObj> selectVolume() const { return m_selectVolume; }
    bool isVolumeMounted() const { return m_selectVolume && ::isVolumeMounted(*m_selectVolume); }
    DCustomTableView* tableView() const { return m_parTableView; }
    // The cell of a row as the table shows it now (nullptr before the view is built).
    RepairDiskTableCellView* cellAt(int row) const;

    // The row buttons' actions, on the selected volume.
    void OpenButtonAction();
    void mountButtonAction();
    void ejectButtonAction();
    void showRenameWindow();
    void formatButtonAction();
    void aidtButAction();

    // The dialogs while they are open (the first-aid window of the latest run).
    MakeSureFormatViewController* makeSureFormatVC() const { return m_makeSureFormatVC; }
    FormatEndViewController* formatEndVC() const { return m_formatEndVC; }
    RenameViewController* renameVC() const { return m_renameVC; }
    FristAidViewController* fristAidVC() const { return m_fristAidVC; }
    ShowAidViewControllrt* showAidVC() const { return m_showAidVC; }

    DiskScanState& scanState() { return m_scan; }
    // Where the mount watcher posts "XrVolumeMount" and "XrVolumeUnmount".
    NotificationCenter& notificationCenter() { return m_center; }

protected:
    void loadView(QWidget* view) override;

private:
    struct Listed {
        std::shared_ptr<VolumeObj> record;
        VolumeIdentity identity;
    };
    using Listing = QList<Listed>;

    void startScan();
    void installScan(std::optional<Listing> found);
    VolumeIdentity identityOf(const std::shared_ptr<VolumeObj>& volume) const;
    // Runs an action on a row's volume off the main thread; then, on the main thread, an alert titled
    // failedTitle (with the volume's name) says why when it did not go through, and the list is read
    // again.
    void runRowCommand(const VolumeIdentity& volume, const VolumeAction& action, const QString& failedTitle);
    // personalities: what the disk utility said it can make; nothing when it did not answer.
    void openFormatDialog(const VolumeIdentity& volume, const std::optional<QStringList>& personalities);
    void reloadTable();
    void configureVolumeCell(RepairDiskTableCellView* cell, const VolumeObj& volume, bool selected);
    void countUse(const char* event);
    QWidget* dialogParent() const;
    void rescanNow();

    void makeSureToFormat(const VolumeIdentity& volume, const QString& name, const QString& shownType);
    void showFormatEndWindow(const QString& message);
    void makeSureToChangeName(const VolumeIdentity& volume, const QString& name);
    void startFirstAid(const VolumeIdentity& volume, bool repair);

    Services m_services;
    DiskPageModel m_rows;
    VolumeList m_allVolumeArr;
    QList<VolumeIdentity> m_identities; // of m_allVolumeArr, in its order
    // The volume a command that did not go through was for: the next scan selects it again.
    std::optional<VolumeIdentity> m_keepSelected;
    bool m_formatAsked = false; // the format dialog's types are being asked for
    std::shared_ptr<VolumeObj> m_selectVolume;
    int m_selectIndex = 0;
    bool m_isCanClick = false;
    bool m_isScanV = false;
    bool m_isMount = false;
    DCustomTableView* m_parTableView = nullptr;
    QPointer<MakeSureFormatViewController> m_makeSureFormatVC;
    QPointer<FormatEndViewController> m_formatEndVC;
    QPointer<RenameViewController> m_renameVC;
    QPointer<FristAidViewController> m_fristAidVC;
    QPointer<ShowAidViewControllrt> m_showAidVC;
    // Set when the page goes: a first aid still running is stopped.
    std::shared_ptr<std::atomic<bool>> m_stopRuns = std::make_shared<std::atomic<bool>>(false);
    NotificationCenter m_center;
    std::unique_ptr<WatchMountUnmount> m_watchMu;
    QList<int> m_observerTokens;
    DiskScanState m_scan;
    // Work that comes back to the main queue after the page is gone is dropped; declared last.
    LifeToken m_lifeToken;
};
