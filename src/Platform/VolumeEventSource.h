#pragma once

#include "Platform/MountedVolumes.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QSocketNotifier;

// The desktop's notices that a volume was mounted or unmounted. Each comes with a user-information
// map, {"NSDevicePath": the volume's mount point}, and is delivered on the main thread. Tests hand in
// a source that announces what they say.
class VolumeEventSource
{
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    virtual ~VolumeEventSource() = default;

    // Calls mounted or unmounted for every mount or unmount from now on, until removeObserver with
    // the token answered. Call on the main thread.
    virtual int addObserver(Handler mounted, Handler unmounted) = 0;
    virtual void removeObserver(int token) = 0;
};

// One change of the mount table.
struct VolumeMountChange {
    bool mounted = false; // false: unmounted
    QString mountPoint;
};

// What changed between two readings of the mount table, as the desktop would announce it: one change
// per volume a user would see (see isUserVisibleFileSystem; "/" always) that came or went, known by
// the kernel's mount id, so a remount with new options or a moved mount is no change. The unmounts
// come first, in the order of the earlier table, then the mounts in the order of the later one.
QList<VolumeMountChange> mountTableChanges(const QList<MountInfoEntry>& before, const QList<MountInfoEntry>& after);

// The Linux backend: keeps the mount table file open (/proc/self/mountinfo) and, when the kernel
// flags it (an exception condition, POLLPRI), reads it again and announces what changed since the
// last reading. The watch starts with the first observer, on the thread of the main loop, and ends
// with the last.
class LinuxVolumeEventSource : public VolumeEventSource
{
public:
    explicit LinuxVolumeEventSource(QString mountTablePath = QStringLiteral("/proc/self/mountinfo"));
    ~LinuxVolumeEventSource() override;

    int addObserver(Handler mounted, Handler unmounted) override;
    void removeObserver(int token) override;

    // Reads the table again and announces what changed since the last reading. The kernel's notice
    // calls it; so may a test whose table is a plain file.
    void checkNow();

private:
    struct Observer {
        Handler mounted;
        Handler unmounted;
    };
    bool startWatching();
    void stopWatching();
    QList<MountInfoEntry> readTable();

    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<MountInfoEntry> m_table;
    std::mutex m_mutex;
    std::map<int, Observer> m_observers;
    int m_nextToken = 1;
};
