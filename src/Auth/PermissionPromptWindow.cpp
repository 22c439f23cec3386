/*
 * Lays out a small fixed-size dialog with a title, a text and one settings button, and runs it
 * modally. What closing means is left to the owner: closeEvent calls the handler the owner has
 * set, which may itself close the window.
 */
#include "Auth/PermissionPromptWindow.h"

#include "Public/Colors.h"
#include "Public/MovableByBackground.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int kWidth = 440;
constexpr int kHeight = 230;
} // namespace

PermissionPromptWindow::PermissionPromptWindow(const QString& title, const QString& text, const QString& settingsTitle)
{
    setWindowTitle(QStringLiteral("Velmora"));
    // The children are placed at absolute positions, so the size must not change.
    setFixedSize(kWidth, kHeight);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    m_titleBarView = new QWidget(this);
    m_titleBarView->setGeometry(0, 0, kWidth, 28);

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setGeometry(30, 34, kWidth - 60, 28);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(titleFont);

    auto* textLabel = new QLabel(text, this);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLabel->setGeometry(30, 72, kWidth - 60, 90);
    QFont textFont = textLabel->font();
    textFont.setPixelSize(13);
    textLabel->setFont(textFont);
    QPalette textPalette = textLabel->palette();
    textPalette.setColor(QPalette::WindowText, getColor(102, 102, 102, 1));
    textLabel->setPalette(textPalette);

    m_settingsButton = new QPushButton(settingsTitle, this);
    // Keeps 30 pixels to the right and bottom edges: x = 440 - 30 - 120 = 290 and y = 230 - 30 -
    // 32 = 168.
    m_settingsButton->setGeometry(kWidth - 30 - 120, kHeight - 30 - 32, 120, 32);
    m_settingsButton->setDefault(true);

    MovableByBackground::install(this);
}

int PermissionPromptWindow::runModal()
{
    // Centres on the area free of task bars: for 1920 x 1080 at the origin, (959, 539) - (219,
    // 114) moves the window to (740, 425).
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void PermissionPromptWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The handler may call close() and so arrive here again; the flag keeps it from being called a
    // second time. It must not delete the window, because the flag is reset afterwards.
    if (m_closeHandler && !m_inCloseHandler) {
        m_inCloseHandler = true;
        m_closeHandler();
        m_inCloseHandler = false;
    }
}
