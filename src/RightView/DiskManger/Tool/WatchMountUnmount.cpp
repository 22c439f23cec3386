/*
 * Bridges the volume event source to the notification centre: construction registers a pair of
 * callbacks that repost each notice under the program's own name for it, and destruction removes
 * them.
 */
#include "RightView/DiskManger/Tool/WatchMountUnmount.h"

#include "Platform/NotificationCenter.h"
#include "Platform/VolumeEventSource.h"

const QString XrVolumeMountNotification = QStringLiteral("XrVolumeMount");
const QString XrVolumeUnmountNotification = QStringLiteral("XrVolumeUnmount");

WatchMountUnmount::WatchMountUnmount(VolumeEventSource& workspace, NotificationCenter& center)
    : m_wsnc(workspace), m_center(center)
{
    registerNotifications();
}

WatchMountUnmount::~WatchMountUnmount()
{
    if (m_token)
        m_wsnc.removeObserver(m_token);
}

void WatchMountUnmount::registerNotifications()
{
    // Both callbacks capture this, so they must not outlive the watcher. One token covers the
    // pair, and the destructor takes 0 to mean that nothing is registered.
    m_token = m_wsnc.addObserver([this](const QVariantMap& userInfo) { mountedVolume(userInfo); },
                                 [this](const QVariantMap& userInfo) { unmountedVolume(userInfo); });
}

void WatchMountUnmount::mountedVolume(const QVariantMap& userInfo)
{
    m_center.post(XrVolumeMountNotification, QVariant::fromValue(static_cast<void*>(this)), userInfo);
}

void WatchMountUnmount::unmountedVolume(const QVariantMap& userInfo)
{
    m_center.post(XrVolumeUnmountNotification, QVariant::fromValue(static_cast<void*>(this)), userInfo);
}
