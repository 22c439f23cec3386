#pragma once

#include "LeftView/ViewDelegate.h"
#include "LeftView/ViewMan.h"
#include "Platform/NetworkReachability.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "RightView/DiskManger/DiskViewController.h"
#include "support/FakeHttpClient.h"
#include "support/RecordingWorkspace.h"
#include "support/TempHome.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// What every shell test starts from: a fixture home with its own user defaults, the application's
// resources in a folder of the test's own (the link table and the installed "VersionCheck"), a
// workspace that records the links it is asked to open, the network taken as reachable, no request
// leaving this machine (a test that sends one fails), and an empty page registry. What a test
// builds is handed these (shellPlatform for a ProgramServices).
class ShellTest : public ::testing::Test
{
protected:
    ShellTest()
    {
        defaults.setObject(QStringLiteral("AppleLanguages"), QVariantList{QStringLiteral("en")});
        PlatformFolders::setResourcesDirectory(resources);
        writeResourceTable({});
        NetworkReachability::setOverride(true);
        ViewMan::returnViewMan()->viewInit();
    }

    ~ShellTest() override
    {
        QStringList refused;
        for (const QUrl& url : network.refused())
            refused << url.toString();
        EXPECT_TRUE(refused.isEmpty()) << "requests meant to leave this machine: " << qPrintable(refused.join(", "));
        ViewMan::returnViewMan()->viewInit();
        NetworkReachability::setOverride(std::nullopt);
        PlatformFolders::setResourcesDirectory(QString());
    }

    // The resource "StringMessage.plist": the English links (overridden or extended by links),
    // "VersionCheck" 120 and "IsFristTime" "0".
    void writeResourceTable(const QVariantMap& links)
    {
        QVariantMap english{
            {QStringLiteral("IniURL"), QStringLiteral("https://www.velmora.com/release.plist")},
            {QStringLiteral("UpdateURL"), QStringLiteral("https://www.velmora.com/download")},
            {QStringLiteral("InstallURL"), QStringLiteral("https://www.velmora.com/welcome")},
            {QStringLiteral("SupportTeam"), QStringLiteral("https://www.velmora.com/support")},
            {QStringLiteral("OnlineHelp"), QStringLiteral("https://www.velmora.com/help")},
            {QStringLiteral("AboutURL"), QStringLiteral("https://www.velmora.com/about")},
        };
        for (auto it = links.begin(); it != links.end(); ++it)
            english.insert(it.key(), it.value());
        const QVariantMap table{{QStringLiteral("en"), english},
                                {QStringLiteral("VersionCheck"), 120},
                                {QStringLiteral("IsFristTime"), QStringLiteral("0")}};
        ASSERT_TRUE(PropertyList::writeFile(resources + QStringLiteral("/StringMessage.plist"), table));
    }

    // The platform services of a ProgramServices a shell test builds: the ones given, the
    // fixture's workspace, network and defaults for those not given, the system's for the rest.
    PlatformServices shellPlatform(PlatformServices given = {})
    {
        if (!given.workspace)
            given.workspace = &workspace;
        if (!given.http)
            given.http = &network;
        if (!given.defaults)
            given.defaults = &defaults;
        return platformWith(given);
    }

    // Runs the main loop until done() holds or timeoutMs passed; answers done().
    static bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    LoopbackOnlyHttpClient network;
    TempHome home;
    UserDefaults defaults{home.file(QStringLiteral("Library/Preferences/com.velmora.Pomvex.plist"))};
    QString resources = home.makeDir(QStringLiteral("AppResources"));
    RecordingWorkspace workspace;
};

// A page that answers as told and writes down every question it gets. Its view lives in the
// test's own parent widget, as a page's view lives in the window.
class FakePage : public ViewDelegate
{
public:
    FakePage(int id, QList<int>* asked, QWidget* parent) : m_id(id), m_asked(asked), m_view(new QWidget(parent)) {}

    QWidget* getView() override { return m_view; }
    int getViewID() override { return m_id; }
    bool isCanClick() override
    {
        if (m_asked)
            m_asked->append(m_id);
        return !busy;
    }

    bool busy = false;

private:
    int m_id;
    QList<int>* m_asked;
    QPointer<QWidget> m_view;
};

// A left click on widget, as the user makes one.
inline void clickWidget(QWidget* widget)
{
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Runs the main loop for ms milliseconds.
inline void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The ids of the registered pages whose views are not hidden.
inline QList<int> shownPageIds()
{
    QList<int> shown;
    for (const std::shared_ptr<ViewDelegate>& page : ViewMan::returnViewMan()->viewObjs()) {
        if (page->getView() && !page->getView()->isHidden())
            shown.append(page->getViewID());
    }
    return shown;
}
