/*
 * Asks one question about a named disk and passes the answer on through two callbacks. The owner
 * sets the callbacks and calls changeAidDiskName(), as the label is empty until then. Cancel,
 * Escape and the close box only close the dialog.
 */
#include "RightView/DiskManger/FristAidViewController.h"

#include "Public/MovableByBackground.h"
#include "Public/TextImageButton.h"

#include <QLabel>
#include <QPushButton>

FristAidViewController::FristAidViewController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FristAidViewController"));
    setWindowTitle(QStringLiteral("急救"));
    setFixedSize(400, 150);
    MovableByBackground::install(this);
    m_topLabel = new QLabel(this);
    m_topLabel->setTextFormat(Qt::PlainText);
    m_topLabel->setWordWrap(true);
    m_topLabel->setGeometry(24, 24, 352, 50);

    auto* cancelBut = new TextImageButton(QRect(56, 100, 100, 32),
                                          TextImageButton::Face::Secondary, QStringLiteral("取消"), this);
    connect(cancelBut, &TextImageButton::clicked, this, [this] { closeWindow(); });
    auto* checkBut = new QPushButton(QStringLiteral("检查"), this);
    checkBut->setGeometry(166, 100, 100, 32);
    connect(checkBut, &QPushButton::clicked, this, [this] { checkButAction(); });
    auto* repairBut = new TextImageButton(QRect(276, 100, 100, 32),
                                          TextImageButton::Face::Primary, QStringLiteral("运行"), this);
    connect(repairBut, &TextImageButton::clicked, this, [this] { repaireButAction(); });
}

void FristAidViewController::changeAidDiskName(const QString& name)
{
    // The name is put in once and not scanned again, so a name that itself contains "%1" shows as
    // it is.
    m_topLabel->setText(QStringLiteral("在“%1”上运行急救？").arg(name));
}

QString FristAidViewController::question() const { return m_topLabel->text(); }

void FristAidViewController::checkButAction()
{
    // The callback is copied before closing, so it can still be called if closing the dialog
    // replaces or destroys the member. Nothing after closeWindow() touches the dialog.
    auto then = checkDiskAction;
    closeWindow();
    if (then)
        then();
}

void FristAidViewController::repaireButAction()
{
    auto then = repairDiskAction;
    closeWindow();
    if (then)
        then();
}
