/*
 * Follows a mount or unmount from a fake event source through WatchMountUnmount to the
 * notification centre, where a recorder notes name, sender and user information. The watcher
 * registers with the source when it is made and leaves it when it is destroyed, so its lifetime
 * decides whether events are passed on.
 */
#include "Platform/NotificationCenter.h"
#include "RightView/DiskManger/Tool/WatchMountUnmount.h"
#include "support/FakeVolumeEventSource.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Posted {
    QString name;
    void* sender = nullptr;
    QVariantMap userInfo;
};

// Records what the centre posts under both names while it lives.
struct PostRecorder {
    // Held by reference and used again in the destructor, so the centre has to outlive the
    // recorder; the tests declare it first.
    NotificationCenter& center;
    QList<Posted> posted;
    QList<int> tokens;
    explicit PostRecorder(NotificationCenter& c) : center(c)
    {
        for (const QString& name : {QStringLiteral("XrVolumeMount"), QStringLiteral("XrVolumeUnmount")})
            tokens.append(center.addObserver(name, [this, name](const QVariant& object, const QVariantMap& userInfo) {
                posted.append({name, object.value<void*>(), userInfo});
            }));
    }
    ~PostRecorder()
    {
        // The observers capture this recorder, so they must be withdrawn before its lists go away.
        for (int token : tokens)
            center.removeObserver(token);
    }
};

} // namespace

TEST(WatchMountUnmountTest, EachMountAndUnmountIsPostedOnceWithItsUserInformation)
{
    FakeVolumeEventSource workspace;
    NotificationCenter center;
    PostRecorder recorder(center);
    WatchMountUnmount watcher(workspace, center);

    const QVariantMap stick{{"NSDevicePath", "/media/demo/STICK"}, {"NSWorkspaceVolumeLocalizedNameKey", "STICK"}};
    workspace.mount(stick);
    ASSERT_EQ(recorder.posted.size(), 1);
    EXPECT_EQ(recorder.posted[0].name, "XrVolumeMount");
    EXPECT_EQ(recorder.posted[0].sender, &watcher);
    EXPECT_EQ(recorder.posted[0].userInfo, stick);

    workspace.unmount(stick);
    ASSERT_EQ(recorder.posted.size(), 2);
    EXPECT_EQ(recorder.posted[1].name, "XrVolumeUnmount");
    EXPECT_EQ(recorder.posted[1].sender, &watcher);
    EXPECT_EQ(recorder.posted[1].userInfo, stick);
}

TEST(WatchMountUnmountTest, AWatcherThatIsGoneNoLongerPosts)
{
    FakeVolumeEventSource workspace;
    NotificationCenter center;
    PostRecorder recorder(center);
    {
        // The inner scope ends the watcher while source, centre and recorder live on, so a late
        // post would still be recorded.
        WatchMountUnmount watcher(workspace, center);
        EXPECT_EQ(workspace.observerCount(), 1u);
    }
    EXPECT_EQ(workspace.observerCount(), 0u);
    workspace.mount({{"NSDevicePath", "/media/demo/STICK"}});
    EXPECT_TRUE(recorder.posted.isEmpty());
}
