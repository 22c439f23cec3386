#include "Platform/MountedVolumes.h"
#include "Public/ProgramServices.h"
#include "RightView/DiskManger/DiskViewController.h"
#include "Shell/ShellFixture.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A volume list that holds each enumeration until the test lets it go, and counts them.
class HeldVolumes : public MountedVolumes
{
public:
    explicit HeldVolumes(QList<MountedVolume> volumes) : m_volumes(std::move(volumes)) { MountedVolumes::setShared(this); }
    ~HeldVolumes() override
    {
        release();
        QThreadPool::globalInstance()->waitForDone(5000);
        MountedVolumes::setShared(nullptr);
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    int enumerations()
    {
        std::lock_guard lock(m_mutex);
        return m_enumerations;
    }

    QStringList mountedVolumePaths() override { return {}; }
    QList<MountedVolume> mountedVolumes() override
    {
        std::unique_lock lock(m_mutex);
        ++m_enumerations;
        m_changed.wait(lock, [this] { return m_released; });
        return m_volumes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    int m_enumerations = 0;
    QList<MountedVolume> m_volumes;
};

MountedVolume volume(const QString& path, const QString& label, quint64 available)
{
    MountedVolume v;
    v.path = path;
    v.label = label;
    v.device = QStringLiteral("/dev/sda1");
    v.fsType = QStringLiteral("ext4");
    v.valuesRead = true;
    v.totalBytes = 4ull << 30;
    v.availableBytes = available;
    return v;
}

using DiskPageTest = ShellTest;

} // namespace

TEST_F(DiskPageTest, FirstScanFromABackgroundThreadHandsTheWholeListOverOnTheMainThread)
{
    HeldVolumes volumes({volume(QStringLiteral("/"), QString(), 1536), volume(QStringLiteral("/media/usb"), QStringLiteral("USB"), 3ull << 20)});
    ProgramServices program;
    DiskViewController page(program.services());
    page.getView();
    EXPECT_FALSE(page.isCanClick()); // navigation waits for the first scan to start

    std::thread([&page] { page.getallVolumes(); }).join();
    ASSERT_TRUE(spinUntil([&] { return page.isCanClick(); }));
    ASSERT_TRUE(spinUntil([&] { return volumes.enumerations() == 1; }));
    // While the volumes are being enumerated the page's list stays empty: a reader never sees a
    // list being filled.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(page.allVolumeArr().isEmpty());

    volumes.release();
    ASSERT_TRUE(spinUntil([&] { return page.allVolumeArr().size() == 2; }));
    const DiskViewController::VolumeList list = page.allVolumeArr();
    EXPECT_EQ(list[0]->volumeMountPoint(), QStringLiteral("/"));
    EXPECT_EQ(list[0]->volumeName(), QStringLiteral("Untitled"));
    EXPECT_EQ(list[0]->volumeFreeSize(), QStringLiteral("1.50 KB"));
    EXPECT_EQ(list[1]->volumeName(), QStringLiteral("USB"));
    EXPECT_EQ(list[1]->volumeFreeSize(), QStringLiteral("3.00 MB"));
}

TEST_F(DiskPageTest, AnotherScanWithinTwoSecondsOfTheLastStartIsIgnored)
{
    HeldVolumes volumes({volume(QStringLiteral("/"), QStringLiteral("Root"), 1024)});
    volumes.release();
    ProgramServices program;
    DiskViewController page(program.services());
    page.getallVolumes();
    ASSERT_TRUE(spinUntil([&] { return page.allVolumeArr().size() == 1; }));

    page.getallVolumes(); // the scan has ended, but it started less than 2 s ago
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(volumes.enumerations(), 1);
    EXPECT_EQ(page.allVolumeArr().size(), 1);

    // Once the interval has passed (or an action ends it early), the next request scans again.
    ASSERT_TRUE(spinUntil([&] {
        page.getallVolumes();
        return volumes.enumerations() == 2;
    }, 5000));
}
