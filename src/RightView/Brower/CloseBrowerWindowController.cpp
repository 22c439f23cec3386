/*
 * Builds a fixed-size question dialog and runs it modally, handing the answer to a delegate
 * instead of through the return value. The caller sets the note first and then calls runModal,
 * which blocks until closeWindow ends the run. Both buttons and reject end in closeWindow, so
 * runModal's int is QDialog::Rejected whichever was pressed and cannot tell the answers apart.
 */
#include "RightView/Brower/CloseBrowerWindowController.h"

#include "Public/Colors.h"
#include "Public/MovableByBackground.h"
#include "Public/TextImageButton.h"
#include "RightView/Brower/CloseBrowerWindowControllerDelegate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 180;

} // namespace

CloseBrowerWindowController::CloseBrowerWindowController(QWidget* parent) : QDialog(parent)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("关闭浏览器"));
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    m_noteLabel = new QLabel(this);
    m_noteLabel->setGeometry(30, 30, kWidth - 60, 70);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->setTextFormat(Qt::PlainText);
    m_noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont noteFont = m_noteLabel->font();
    noteFont.setPixelSize(14);
    m_noteLabel->setFont(noteFont);
    QPalette notePalette = m_noteLabel->palette();
    notePalette.setColor(QPalette::WindowText, getColor(51, 51, 51, 1));
    m_noteLabel->setPalette(notePalette);

    // Both x values count back from the right edge: 420 - 30 - 240 - 12 = 138 here and 270 for the
    // next button, so the two 120-wide buttons stand 12 apart with a margin of 30.
    m_cancelButton = new TextImageButton(QRect(kWidth - 30 - 240 - 12, kHeight - 30 - 32, 120, 32),
                                         TextImageButton::Face::Secondary, QStringLiteral("取消"), this);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &CloseBrowerWindowController::cancelButtonAction);

    m_closeButton = new TextImageButton(QRect(kWidth - 30 - 120, kHeight - 30 - 32, 120, 32),
                                        TextImageButton::Face::Primary, QStringLiteral("关闭"), this);
    connect(m_closeButton, &QAbstractButton::clicked, this, &CloseBrowerWindowController::closeButtonAction);

    MovableByBackground::install(this);
}

void CloseBrowerWindowController::changeNodeLabelWithStr(const QString& note) { m_noteLabel->setText(note); }

int CloseBrowerWindowController::runModal()
{
    // Without a screen of its own the dialog takes the primary one, and with no screen at all it
    // stays where it is. move() sets the top-left corner, hence the subtraction of the dialog's
    // own centre.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void CloseBrowerWindowController::cancelButtonAction() { closeWindow(); }

void CloseBrowerWindowController::closeButtonAction()
{
    closeWindow();
    // The modal run returns only once this handler is done, so the delegate knows before it does.
    if (m_delegate)
        m_delegate->closeBrowerButtonAction();
}

void CloseBrowerWindowController::closeWindow() { done(QDialog::Rejected); }

// QDialog calls this for Escape and the close box, so both count as a refusal: the delegate hears
// nothing.
void CloseBrowerWindowController::reject() { closeWindow(); }
