/*
 * Installs the shared alert presenter, then shows an empty main window and returns the event
 * loop's exit status.
 */
#include "Platform/QtAlertPresenter.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtAlertPresenter alerts;
    AlertPresenter::setShared(&alerts);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1000, 640);
    window.show();
    return app.exec();
}
