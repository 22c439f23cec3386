#pragma once

#include <QString>
#include <QVariantMap>

class NotificationCenter;
class VolumeEventSource;

// Posted when a volume was mounted ("XrVolumeMount") or unmounted ("XrVolumeUnmount").
extern const QString XrVolumeMountNotification;
extern const QString XrVolumeUnmountNotification;

// Turns the desktop's volume mount and unmount notices into the program's own notifications: each
// notice is posted on the centre, synchronously on the thread that delivered it, with the watcher as
// the sender and the notice's user information passed on unchanged. Watches from construction to
// destruction.
class WatchMountUnmount
{
public:
    WatchMountUnmount(VolumeEventSource& workspace, NotificationCenter& center);
    ~WatchMountUnmount();
    WatchMountUnmount(const WatchMountUnmount&) = delete;
    WatchMountUnmount& operator=(const WatchMountUnmount&) = delete;

    void mountedVolume(const QVariantMap& userInfo);
    void unmountedVolume(const QVariantMap& userInfo);

private:
    void registerNotifications();

    VolumeEventSource& m_wsnc;
    NotificationCenter& m_center;
    int m_token = 0;
};
