/*
 * Runs a small fixed-size notice whose opacity is animated as it appears and goes. The close box
 * and reject() lead to closeEvent, which refuses the event and starts a fade to 0; when that ends,
 * animationDidStop closes the dialog. The OK button calls closeWindow directly and skips the fade.
 * m_closing tells closeEvent to let the close through, and m_shuttingDown makes the end of the
 * fade quit the program as well.
 */
#include "RightView/Brower/APFSScanWindowController.h"

#include "Platform/Log.h"
#include "Platform/Workspace.h"
#include "Public/HandButton.h"
#include "Public/LinkUrl.h"
#include "Public/TextImageButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 200;
constexpr int kFadeMs = 250;

} // namespace

APFSScanWindowController::APFSScanWindowController(Workspace& workspace, const UserDefaults& defaults, QWidget* parent)
    : QDialog(parent), m_workspace(workspace), m_defaults(defaults)
{
    setFixedSize(kWidth, kHeight);
    m_textField = new QLabel(this);
    m_textField->setGeometry(30, 24, kWidth - 60, 24);
    m_textField1 = new QLabel(this);
    m_textField1->setGeometry(30, 52, kWidth - 60, 48);
    m_textField1->setWordWrap(true);
    m_actualizarLabel = new QLabel(this);
    m_actualizarLabel->setGeometry(30, 104, kWidth - 60, 20);
    m_actualizarButton = new HandButton(this);
    m_actualizarButton->setGeometry(30, 126, 200, 22);
    m_actualizarButton->setFlat(true);
    connect(m_actualizarButton, &QAbstractButton::clicked, this, &APFSScanWindowController::linkButtonAction);
    m_actuButton = new HandButton(this);
    m_actuButton->hide();

    m_okButton = new TextImageButton(QRect(kWidth - 30 - 120, kHeight - 24 - 32, 120, 32),
                                     TextImageButton::Face::Primary, QStringLiteral("OK"), this);
    connect(m_okButton, &QAbstractButton::clicked, this, &APFSScanWindowController::okButtonAction);
}

void APFSScanWindowController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cleared so that a notice shown again fades out once more instead of closing at once.
    m_closing = false;
    setWindowOpacity(0.0);
    fade(1.0);
}

void APFSScanWindowController::fade(qreal to)
{
    if (m_fade)
        m_fade->stop();
    // No start value is set, so the fade begins at the current opacity and can turn round midway
    // without a jump. Stopping the earlier fade before its end emits no finished signal, so
    // animationDidStop does not run for it.
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kFadeMs);
    m_fade->setEndValue(to);
    connect(m_fade, &QPropertyAnimation::finished, this, &APFSScanWindowController::animationDidStop);
    // The animation deletes itself once stopped; m_fade is a QPointer and then becomes null.
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void APFSScanWindowController::animationDidStop()
{
    // An opacity above 0 means a fade-in has ended, and the notice stays open.
    if (windowOpacity() > 0.0)
        return;
    m_closing = true;
    closeWindow();
    if (m_shuttingDown)
        QCoreApplication::quit();
}

void APFSScanWindowController::closeEvent(QCloseEvent* event)
{
    // The close box fades the notice out first; the fade's end closes it.
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    fade(0.0);
}

bool APFSScanWindowController::applicationShouldTerminate()
{
    writeLog(QStringLiteral("[APFSScanWindowController] applicationShouldTerminate called, shuttingDown=%1")
                 .arg(m_shuttingDown ? 1 : 0));
    if (m_shuttingDown)
        return true;
    // The fade runs from the event loop, so the flag set next is in place before animationDidStop
    // reads it.
    fade(0.0);
    m_shuttingDown = true;
    return false;
}

void APFSScanWindowController::closeWindow()
{
    m_closing = true;
    done(QDialog::Rejected);
}

void APFSScanWindowController::linkButtonAction()
{
    if (const std::optional<QString> link = LinkUrl::GetUrl(m_defaults, QStringLiteral("OnlineHelp")))
        m_workspace.openUrl(QUrl(*link));
}
