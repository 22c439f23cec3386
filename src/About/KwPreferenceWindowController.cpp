/*
 * Builds and runs a small fixed-size modal dialog of labels and one link button. The dialog is
 * made on first demand: window() runs loadWindow(), which creates the widgets, and then
 * windowDidLoad(), which makes it draggable and places it. runModal() goes through window(), so
 * callers need no set-up call. Closing hides the dialog without deleting it, so the same widgets
 * serve until the controller is destroyed.
 */
#include "About/KwPreferenceWindowController.h"

#include "Platform/Workspace.h"
#include "Public/Colors.h"
#include "Public/LinkUrl.h"
#include "Public/MovableByBackground.h"
#include "Public/TemplateImage.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 280;

// Makes a centred, wrapping label whose 24-pixel side margins leave it 360 - 48 = 312 pixels wide,
// so a caller gives just its vertical place. The colour goes in as WindowText, the palette role a
// QLabel draws its text with.
QLabel* makeLabel(QWidget* parent, const QString& text, int top, int height, int pixelSize, const QColor& color,
                  QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setGeometry(24, top, kWidth - 48, height);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

KwPreferenceWindowController::KwPreferenceWindowController(Workspace& workspace, const UserDefaults& defaults)
    : m_workspace(workspace), m_defaults(defaults)
{
}

KwPreferenceWindowController::~KwPreferenceWindowController()
{
    // The dialog has no parent, so it is deleted here, and its labels and button go with it. A
    // null pointer is harmless to delete.
    delete m_window.data();
}

QDialog* KwPreferenceWindowController::window()
{
    // m_window is a QPointer and turns null if the dialog is deleted elsewhere, in which case the
    // next call builds a new one.
    if (!m_window) {
        loadWindow();
        windowDidLoad();
    }
    return m_window;
}

void KwPreferenceWindowController::loadWindow()
{
    m_window = new QDialog;
    m_window->setWindowTitle(QStringLiteral("关于 Velmora"));
    m_window->setFixedSize(kWidth, kHeight);
    QPalette background = m_window->palette();
    background.setColor(QPalette::Window, Qt::white);
    m_window->setPalette(background);
    m_window->setAutoFillBackground(true);

    auto* icon = new QLabel(m_window);
    icon->setGeometry((kWidth - 64) / 2, 24, 64, 64);
    icon->setScaledContents(true);
    icon->setPixmap(imageNamed(QStringLiteral("AppIcon")));

    m_nameLabel = makeLabel(m_window, QStringLiteral("Velmora"), 96, 28, 20, getColor(38, 40, 54, 1), QFont::DemiBold);
    m_versionLabel = makeLabel(m_window, QStringLiteral("版本 1.0.0"), 126, 20, 12, getColor(102, 102, 102, 1));
    m_descriptionLabel =
        makeLabel(m_window, QStringLiteral("让您的 Mac 保持清爽与高效。"), 152, 22, 13, getColor(38, 40, 54, 0.86));
    m_copyrightLabel = makeLabel(m_window, QStringLiteral("Copyright © Velmora. 保留所有权利。"), 178, 20, 11,
                                 getColor(153, 153, 153, 1));

    m_aboutButton = new QPushButton(QStringLiteral("访问官网"), m_window);
    m_aboutButton->setGeometry((kWidth - 120) / 2, 218, 120, 32);
    // With m_window as context the connection ends with the dialog, which the destructor deletes,
    // so a click cannot reach a controller that is gone.
    QObject::connect(m_aboutButton, &QPushButton::clicked, m_window, [this] { aboutButtonAction(); });
}

void KwPreferenceWindowController::windowDidLoad()
{
    MovableByBackground::install(m_window);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    // The window's own close button ends the modal run as closeWindow does: a dialog that is
    // closed leaves its modal run.
}

int KwPreferenceWindowController::runModal()
{
    QDialog* dialog = window();
    // The screen is looked up again for every run, since the dialog may have been moved to another
    // one. A free area of 1920 x 1080 at the origin has its centre at (959, 539); less the
    // dialog's own (179, 139), the top left corner lands at (780, 400).
    if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog->exec();
}

void KwPreferenceWindowController::closeWindow()
{
    if (!m_window)
        return;
    // done() is what makes exec() in runModal() return, here with Rejected.
    m_window->done(QDialog::Rejected);
    m_window->close();
}

void KwPreferenceWindowController::aboutButtonAction()
{
    // Without a link for "AboutURL" the click does nothing.
    if (const std::optional<QString> link = LinkUrl::GetUrl(m_defaults, QStringLiteral("AboutURL")))
        m_workspace.openUrl(QUrl(*link));
}
