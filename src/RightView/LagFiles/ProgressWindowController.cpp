/*
 * Shows how far a large-file deletion has come and turns its end into a removeEnd call. The
 * constructor lays the children out at fixed positions; after that changeProgressValue brings
 * percent and path in, and the stop button sends a request out through the delegate. A stop does
 * not close the window: the 100 that Controller::removeSelectFiles reports at a stop as well as at
 * the end does, once it is passed on here.
 */
#include "RightView/LagFiles/ProgressWindowController.h"

#include "RightView/LagFiles/ProgressWindowControllerDelegate.h"

namespace {

constexpr int kWindowWidth = 440;
constexpr int kWindowHeight = 200;

} // namespace

ProgressWindowController::ProgressWindowController(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("删除"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWindowWidth, kWindowHeight);

    m_titleLabel = new QLabel(QStringLiteral("正在删除…"), this);
    m_titleLabel->setGeometry(24, 30, kWindowWidth - 48, 30);
    m_titleLabel->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 16px;"));
    m_pathLabel = new QLabel(this);
    m_pathLabel->setGeometry(24, 72, kWindowWidth - 48, 36);
    m_pathLabel->setWordWrap(true);
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); font-size: 12px;"));
    m_progressView = new CProgressView(this);
    m_progressView->setGeometry(24, 118, kWindowWidth - 48, 4);
    m_progressView->changeProgressValue(0);
    m_stopButton = new TextImageButton(QRect((kWindowWidth - 116) / 2, kWindowHeight - 60, 116, 36),
                                       TextImageButton::Face::Secondary, QStringLiteral("停止"), this);
    QObject::connect(m_stopButton, &QAbstractButton::clicked, this, [this] { stopButtonAction(); });
}

void ProgressWindowController::changeProgressValue(int percent, const QString& path)
{
    m_pathLabel->setText(path);
    m_progressView->changeProgressValue(float(percent));
    // m_ended keeps a repeated 100 from sending removeEnd twice, and as nothing resets it a window
    // serves one deletion. A window already closed by closeWindow still gets past this test at
    // 100, so the delegate hears of the end.
    if (percent < 100 || m_ended)
        return;
    m_ended = true;
    done(QDialog::Accepted);
    if (m_delegate)
        m_delegate->removeEnd();
}

void ProgressWindowController::stopButtonAction()
{
    // Disabled first, so a second click cannot ask again.
    if (m_stopButton)
        m_stopButton->setEnabled(false);
    if (m_delegate)
        m_delegate->stopRemove();
}

void ProgressWindowController::closeWindow() { done(QDialog::Rejected); }

// The close box and Escape: the window goes, the deletion goes on.
void ProgressWindowController::reject() { closeWindow(); }
