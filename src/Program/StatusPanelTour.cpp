// The status panel shown on its own, for the tour on a virtual display (which has no status area
// to click): opens the panel as a click on the item would, with this machine's figures and start
// volume, and ends after the given seconds (8 by default).
#include "Platform/MountedVolumes.h"
#include "Platform/PlatformFolders.h"
#include "Program/ProgramServices.h"
#include "Public/CommUti.h"
#include "Public/KwDiskVolums.h"
#include "Tab/StatusBarView.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 8;
    // The application's resources (its "pmset", "brightness" and "IsOpen") as the build lays them out.
    PlatformFolders::setResourcesDirectory(QCoreApplication::applicationDirPath() + QStringLiteral("/app/Resources"));

    static ProgramServices program; // lives past the event loop, as main's does
    StatusBarView::Services services = StatusBarView::Services::from(program.services());
    services.showTrayIcon = false;
    services.itemFrame = [] { return QRect(628, 0, 24, 22); };
    services.pointerOverItem = [] { return true; }; // the pointer stays on the item: the panel stays open
    StatusBarView status(services);

    for (const MountedVolume& volume : program.services().volumes->mountedVolumes()) {
        if (volume.path != QLatin1String("/"))
            continue;
        status.setSystemName(volume.label.isEmpty() ? QStringLiteral("Untitled") : volume.label);
        status.setSystemFreeSize(volume.valuesRead ? CommUti::longlongConvertVolSpace(qint64(volume.availableBytes)) : QString());
    }
    status.mouseDown();
    status.attachedWindow()->setWindowTitle(QStringLiteral("Velmora status panel"));

    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
