/*
 * Builds a message box from the request, blocks until it is answered and returns the position of
 * the clicked button in the request's list.
 */
#include "Platform/Ui/QtAlertPresenter.h"

#include <QAbstractButton>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QPushButton>

int QtAlertPresenter::runModal(const AlertRequest& request)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    // Otherwise Qt guesses the format, and text that looks like markup would be shown formatted.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.messageText);
    box.setInformativeText(request.informativeText);
    switch (request.style) {
    case AlertRequest::Style::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case AlertRequest::Style::Informational:
        box.setIcon(QMessageBox::Information);
        break;
    case AlertRequest::Style::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // Comes after the style, because the pixmap replaces the style's icon.
    if (request.icon == AlertRequest::Icon::GenericFile) {
        const QIcon icon = QFileIconProvider().icon(QFileIconProvider::File);
        box.setIconPixmap(icon.pixmap(request.iconSize, request.iconSize));
    }
    QList<QAbstractButton*> buttons;
    for (const QString& title : request.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // The list keeps the request's order, however the box arranges its buttons. A request without
    // buttons gets Qt's own OK button, which is not in the list, so the answer is -1.
    return int(buttons.indexOf(box.clickedButton()));
}
