/*
 * Lets the user edit a name that starts as the current one. Only okButtonAction() reports it,
 * through makeSureToChangeName; the cancel button, Escape and the close box go straight to
 * closeWindow().
 */
#include "RightView/DiskManger/RenameViewController.h"

#include "Public/MovableByBackground.h"
#include "Public/TextImageButton.h"

#include <QLabel>
#include <QLineEdit>

RenameViewController::RenameViewController(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RenameViewController"));
    setWindowTitle(QStringLiteral("重命名"));
    setFixedSize(360, 150);
    // Set up so that the dialog can be dragged by its background.
    MovableByBackground::install(this);
    auto* caption = new QLabel(QStringLiteral("新名称："), this);
    caption->setGeometry(24, 30, 80, 28);
    m_inputName = new QLineEdit(name, this);
    m_inputName->setGeometry(100, 30, 236, 28);

    auto* noButton = new TextImageButton(QRect(126, 100, 100, 32),
                                         TextImageButton::Face::Secondary, QStringLiteral("取消"), this);
    connect(noButton, &TextImageButton::clicked, this, [this] { noButtonAction(); });
    auto* okButton = new TextImageButton(QRect(236, 100, 100, 32),
                                         TextImageButton::Face::Primary, QStringLiteral("继续"), this);
    connect(okButton, &TextImageButton::clicked, this, [this] { okButtonAction(); });
}

void RenameViewController::okButtonAction()
{
    // The text is handed over exactly as typed, empty or unchanged names included, and before the
    // dialog closes. Without a callback, confirming only closes.
    if (makeSureToChangeName)
        makeSureToChangeName(m_inputName->text());
    closeWindow();
}
