#include "AppDelegate.h"
#include "MainWindow.h"
#include "Platform/Ui/QtAlertPresenter.h"
#include "Platform/Ui/X11ClientList.h"
#include "Platform/SingleInstanceGuard.h"
#include "Platform/TerminationSignals.h"
#include "Program/ProgramServices.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pomvex"));
    QtTranslations::install();

    // A second start shows the running copy's window instead of opening another one.
    SingleInstanceGuard instance;
    if (!instance.becomePrimary())
        return 0;

    QtAlertPresenter alerts;

    // Closing the main window leaves the program running with its status item, where the desktop
    // shows one (the delegate quits otherwise).
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals();

    // The system's services, with the program's alerts shown as dialogs. Under X11 the windows'
    // owners are read from the window manager's client list; other sessions have none. Kept to the
    // end, as the services that read it.
    PlatformServices platform = PlatformServices::system();
    platform.alerts = &alerts;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        platform.windowOwners = new X11ClientList;

    // The program's services, built once from the platform's and handed to every page. They are
    // never taken down: work a page started may still hold them while the program ends.
    static const ProgramServices* const services = new ProgramServices(platform);

    AppDelegate delegate(services->services());
    QObject::connect(&instance, &SingleInstanceGuard::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(delegate.window()->isVisible()); });
    // Runs once the event loop has ended, whichever way the program was asked to quit.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);

    delegate.loadMainLayout();
    delegate.applicationDidFinishLaunching();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        delegate.window()->move(screen->availableGeometry().center() - delegate.window()->rect().center());
    delegate.window()->show();
    return app.exec();
}
