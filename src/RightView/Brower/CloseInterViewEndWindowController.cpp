#include "RightView/Brower/CloseInterViewEndWindowController.h"

#include "Public/TextImageButton.h"

CloseInterViewEndWindowController::CloseInterViewEndWindowController(QWidget* parent) : QDialog(parent)
{
    setFixedSize(360, 150);
    m_closeButton = new TextImageButton(QRect(360 - 30 - 120, 150 - 30 - 32, 120, 32), this);
    m_closeButton->setImageFromFileNormalName(QStringLiteral("btn_pri"), QStringLiteral("btn_pri_press"),
                                              QStringLiteral("btn_pri_press"), QStringLiteral("btn_pri_disable"));
    m_closeButton->setTextWithName(QStringLiteral("好的"));
    m_closeButton->setButtonEnabled(true);
    connect(m_closeButton, &QAbstractButton::clicked, this, &CloseInterViewEndWindowController::closeButtonAction);
}

void CloseInterViewEndWindowController::closeButtonAction() { closeWindow(); }

void CloseInterViewEndWindowController::closeWindow() { done(QDialog::Rejected); }
