/*
 * Lays two panes of the full window size over each other and swaps them once the progress reaches
 * 100. Percent and message come in through separate calls, so the message can be set while its
 * pane is still hidden. OK, the close box and Escape all lead into one finishing step, whose flag
 * keeps the delegate from being told twice.
 */
#include "RightView/Uninstall/UninstallProgressWindowController.h"

#include <QCloseEvent>
#include <QRegularExpression>

namespace {

constexpr int kWindowWidth = 440;
constexpr int kWindowHeight = 200;

// The text as markup, with the blank between each number and its size unit ("2.03 MB") made a
// non-breaking one: a wrapped line never parts a size from its unit, and the text reads the same.
QString withSizesKeptWhole(const QString& text)
{
    static const QRegularExpression sizeBlank(QStringLiteral("(\\d) (KB|MB|GB|TB|byte)"));
    // Escaping comes first, else the inserted entity would be escaped too and show as plain
    // characters. In "2.03 MB" the pattern matches "3 MB" and only that blank is replaced.
    QString markup = text.toHtmlEscaped();
    return markup.replace(sizeBlank, QStringLiteral("\\1&nbsp;\\2"));
}

} // namespace

UninstallProgressWindowController::UninstallProgressWindowController(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("卸载"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWindowWidth, kWindowHeight);

    m_progressView = new QWidget(this);
    m_progressView->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    m_pathLabel = new QLabel(m_progressView);
    m_pathLabel->setGeometry(24, 72, kWindowWidth - 48, 36);
    m_pathLabel->setWordWrap(true);
    m_pathLabel->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); font-size: 12px;"));
    m_aProgressView = new CProgressView(m_progressView);
    m_aProgressView->setGeometry(24, 118, kWindowWidth - 48, 4);
    m_aProgressView->setFocusPolicy(Qt::NoFocus);
    m_aProgressView->resetProgress();
    m_aProgressView->show();

    m_endView = new QWidget(this);
    m_endView->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    m_messageLabel = new QLabel(m_endView);
    m_messageLabel->setGeometry(24, 40, kWindowWidth - 48, 80);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextFormat(Qt::RichText);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 14px;"));
    m_okButton = new TextImageButton(QRect((kWindowWidth - 116) / 2, kWindowHeight - 60, 116, 36),
                                     TextImageButton::Face::Primary, QStringLiteral("好的"), m_endView);
    QObject::connect(m_okButton, &QAbstractButton::clicked, this, [this] { okButtonAction(); });
    // The end view is made after the progress view and lies above it, so it stays hidden until the
    // run is over.
    m_endView->hide();
}

void UninstallProgressWindowController::changeProgressValue(int percent, const QString& path)
{
    m_aProgressView->changeProgressValue(float(percent));
    m_pathLabel->setText(path);
    // Nothing swaps the panes back: a lower percent that came after 100 would only move the hidden
    // bar.
    if (percent >= 100) {
        m_progressView->hide();
        m_endView->show();
    }
}

void UninstallProgressWindowController::changeLabel(const QString& message)
{
    m_messageLabel->setText(withSizesKeptWhole(message));
}

void UninstallProgressWindowController::okButtonAction() { finish(); }

void UninstallProgressWindowController::closeWindow() { finish(); }

void UninstallProgressWindowController::closeEvent(QCloseEvent* event)
{
    event->ignore();
    finish();
}

// Escape and the close box reach here too: they end the flow as OK does.
void UninstallProgressWindowController::reject() { finish(); }

void UninstallProgressWindowController::finish()
{
    if (m_finished)
        return;
    // Set before the delegate is called, so a close requested from inside uninstallEnd returns at
    // once.
    m_finished = true;
    if (m_delegate)
        m_delegate->uninstallEnd();
    done(QDialog::Accepted);
}
