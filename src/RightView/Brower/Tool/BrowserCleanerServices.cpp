/*
 * Fills the cleaner's set of services from the application's own. Paths are worked out once, when
 * from() is called, and the copies of the result share one ToGetDB worker. The pointers to files,
 * door and running applications are only borrowed from app.
 */
#include "RightView/Brower/Tool/BrowserCleanerServices.h"

#include "Platform/PlatformFolders.h"
#include "Public/AppServices.h"
#include "Public/CommUti.h"
#include "RightView/Brower/Tool/BrowserDiscovery.h"
#include "RightView/Brower/Tool/ToGetDB.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

BrowserCleanerServices BrowserCleanerServices::from(const AppServices& app)
{
    BrowserCleanerServices services;
    services.applicationPaths = BrowserDiscovery::applicationPaths(PlatformFolders::homeDirectory());
    services.loginName = CommUti::userName();
    services.userFolder = PlatformFolders::usersRoot() + QLatin1Char('/') + services.loginName;
    services.historyTempPath = PlatformFolders::resourcePath(QStringLiteral("HistoryTemp.plist"));
    // Both pointers are dereferenced, so app needs its defaults and files set before from() is
    // called. The callback captures app.alerts alone, not app.
    services.database = std::make_shared<ToGetDB>(*app.defaults, *app.files,
                                                  [alerts = app.alerts](const AlertRequest& request) {
                                                      return runAlert(alerts, request);
                                                  });
    services.files = app.files;
    services.door = app.door;
    services.running = app.running;
    services.sendSignal = &ProcessHandle::sendThroughHandle;
    services.isWritable = [](const QString& folder) {
        // A permission, asked of the folder the path leads to (a link followed), where the system
        // grants or refuses it; the clean reaches its entries through the door, which follows none.
        const QFileInfo info(folder);
        return info.isDir() && info.isWritable();
    };
    services.askFullDiskAccess = [] { return 0; };
    services.activateApp = [] {};
    // The caller stays blocked in exec() while other events are handled, so their handlers can run
    // in the middle of a clean.
    services.runMainLoop = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return services;
}
