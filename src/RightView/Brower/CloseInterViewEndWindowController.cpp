/*
 * Builds a small fixed-size dialog with one button; the button and reject both end the modal run
 * through closeWindow, with QDialog::Rejected as the result.
 */
#include "RightView/Brower/CloseInterViewEndWindowController.h"

#include "Public/TextImageButton.h"

CloseInterViewEndWindowController::CloseInterViewEndWindowController(QWidget* parent) : QDialog(parent)
{
    setFixedSize(360, 150);
    // Puts the button at x 210, y 88, which leaves 30 to the right and bottom edges.
    m_closeButton = new TextImageButton(QRect(360 - 30 - 120, 150 - 30 - 32, 120, 32),
                                        TextImageButton::Face::Primary, QStringLiteral("好的"), this);
    connect(m_closeButton, &QAbstractButton::clicked, this, &CloseInterViewEndWindowController::closeButtonAction);
}

void CloseInterViewEndWindowController::closeButtonAction() { closeWindow(); }

void CloseInterViewEndWindowController::closeWindow() { done(QDialog::Rejected); }
