#pragma once

#include "Platform/BackgroundWork.h"
#include "Public/AppServices.h"
#include "RightView/DiskManger/Tool/VolumeObj.h"
#include "RightView/PageViewController.h"

#include <QList>
#include <memory>

// The disk manager (page 8): the list of volumes, read from the program's volume list. The page
// starts its first volume scan on the main queue's next turn after it is made; navigation may not
// leave the page until that scan has started. The volume table and its actions are not built yet: the page's
// view is empty for now, and the scan fills the list that the status item reads.
//
// The page's state (its flags and the list) belongs to the main thread. A scan enumerates the
// volumes on the global queue into a list of its own and hands that whole list over on the main
// queue, so a reader on the main thread sees the previous list, the empty list of a scan that has
// started, or the complete new one, never a list being filled.
class DiskViewController : public PageViewController
{
public:
    using VolumeList = QList<std::shared_ptr<VolumeObj>>;

    explicit DiskViewController(const AppServices& app);
    ~DiskViewController() override;

    int getViewID() override;
    bool isCanClick() override;

    // Starts a volume scan. May be called on any thread; a call on another thread is carried to
    // the main queue. Does nothing while a scan runs or within 2 s of the previous start.
    virtual void getallVolumes();

    // The volumes of the last scan in enumeration order; empty while a scan runs. Main thread.
    VolumeList allVolumeArr() const { return m_allVolumeArr; }

    // Lets the next scan start at once instead of 2 s after the previous start.
    static void changeBeginValue();

    // One record per volume that the volume list reports. Blocks on a dead network mount: run it
    // off the main thread.
    static VolumeList enumerateVolumes(KwDiskVolums& volumes);

private:
    void startScanOnMain();

    KwDiskVolums* const m_volumes;
    bool m_isScanV = false;
    bool m_isCanClick = false;
    std::shared_ptr<VolumeObj> m_selectVolume;
    VolumeList m_allVolumeArr;
    // Work that comes back to the main queue after the page is gone is dropped; declared last.
    LifeToken m_lifeToken;
};
