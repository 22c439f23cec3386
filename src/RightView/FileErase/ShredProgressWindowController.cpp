#include "RightView/FileErase/ShredProgressWindowController.h"

#include "Platform/UserDefaults.h"
#include "Public/CProgressView.h"
#include "Public/MovableByBackground.h"
#include "Public/NfAttachedWindow.h"
#include "Public/TextImageButton.h"
#include "RightView/FileErase/FormatLTypeViewController.h"
#include "RightView/FileErase/Rules/EraseMethod.h"
#include "RightView/FileErase/ShredProgressWindowControllerDelegate.h"
#include "RightView/FileErase/bgView.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 220;
// The method field's lower edge lies this far above the window's bottom; the menu opens below it.
constexpr int kMenuAnchorX = 260;
constexpr int kMenuAnchorFromBottom = 82;

const QString kVelmora = QStringLiteral("Velmora");

QLabel* newLabel(const QString& text, const QRect& frame, QWidget* parent, int fontSize = 13)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: %1px; background: transparent;").arg(fontSize));
    return label;
}

QWidget* newView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setGeometry(0, 40, kWidth, kHeight - 40);
    return view;
}

} // namespace

ShredProgressWindowController::ShredProgressWindowController(UserDefaults& defaults, QWidget* parent)
    : QDialog(parent), m_defaults(defaults)
{
    setObjectName(QStringLiteral("ShredProgressWindowController"));
    setWindowTitle(kVelmora);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    MovableByBackground::install(this);

    auto* background = new bgView(this);
    background->setGeometry(0, 0, kWidth, kHeight);
    m_titleLabel = newLabel(kVelmora, QRect(0, 10, kWidth, 22), this, 14);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_makeSureView = newView(this);
    m_progressBlowView = newView(this);
    m_successBlowView = newView(this);
    m_failBlowView = newView(this);

    // The confirmation view with the method field. Its button opens the method menu.
    newLabel(QStringLiteral("所选项目将被永久擦除，无法恢复。确定继续吗？"), QRect(24, 8, kWidth - 48, 24), m_makeSureView);
    newLabel(QStringLiteral("擦除方式："), QRect(24, 48, 80, 24), m_makeSureView);
    m_formatTypeText = newLabel(QString(), QRect(104, 48, 250, 24), m_makeSureView);
    m_formatTypeButton = new QPushButton(QStringLiteral("更改"), m_makeSureView);
    m_formatTypeButton->setGeometry(kWidth - 84, 46, 60, 28);
    QObject::connect(m_formatTypeButton, &QPushButton::clicked, this, [this] { openMenuAction(); });
    m_wipeType = newLabel(QString(), QRect(0, 0, 0, 0), m_makeSureView);
    m_wipeType->hide();

    // The progress view.
    m_shredNodeLabel = newLabel(QStringLiteral("正在擦除，请稍候…"), QRect(24, 8, kWidth - 48, 24), m_progressBlowView);
    m_cancelNodeLabel = newLabel(QStringLiteral("正在停止，当前项目完成后结束…"), QRect(24, 8, kWidth - 48, 24), m_progressBlowView);
    m_pathLabel = newLabel(QString(), QRect(24, 40, kWidth - 48, 34), m_progressBlowView, 12);
    m_pathLabel->setWordWrap(true);

    // The end views.
    m_successNodeLabel =
        newLabel(QStringLiteral("所选项目已安全擦除。"), QRect(24, 30, kWidth - 48, 40), m_successBlowView, 14);
    m_successNodeLabel->setAlignment(Qt::AlignCenter);
    m_successNodeLabel->setWordWrap(true);
    m_failedNodeLable = newLabel(QStringLiteral("部分项目未能擦除。"), QRect(24, 30, kWidth - 48, 40), m_failBlowView, 14);
    m_failedNodeLable->setAlignment(Qt::AlignCenter);
    m_failedNodeLable->setWordWrap(true);
    m_logButton = new QPushButton(QStringLiteral("查看日志"), m_failBlowView);
    m_logButton->setGeometry(24, kHeight - 40 - 52, 90, 32);
    m_logButton->setFlat(true);
    QObject::connect(m_logButton, &QPushButton::clicked, this, [this] { viewLogButtonAction(); });

    m_wipeType->setText(QStringLiteral("1"));
    setLevelStr(EraseMethod::storedTagText(m_defaults));
    addOkButton();
    addMakeSureView();
    addProGressBlowView();
    showOnly(m_makeSureView);
}

ShredProgressWindowController::~ShredProgressWindowController()
{
    if (m_formatTypeVC)
        m_formatTypeVC->setDelegate(nullptr);
    delete m_sortAttachedWindow.data();
}

void ShredProgressWindowController::addOkButton()
{
    const QRect frame((kWidth - 116) / 2, kHeight - 40 - 52, 116, 32);
    for (QPointer<TextImageButton>* slot : {&m_successOkButton, &m_FailOkButton}) {
        QWidget* view = slot == &m_successOkButton ? m_successBlowView.data() : m_failBlowView.data();
        auto* button = new TextImageButton(frame, TextImageButton::Face::Secondary, QStringLiteral("好的"), view);
        QObject::connect(button, &TextImageButton::clicked, this, [this] { okButtonAction(); });
        *slot = button;
    }
}

void ShredProgressWindowController::addMakeSureView()
{
    m_cancelButton = new TextImageButton(QRect(kWidth - 24 - 232 - 12, kHeight - 40 - 52, 116, 32),
                                         TextImageButton::Face::Secondary, QStringLiteral("取消"), m_makeSureView);
    QObject::connect(m_cancelButton, &TextImageButton::clicked, this, [this] { cancelButtonAction(); });

    m_yesButton = new TextImageButton(QRect(kWidth - 24 - 116, kHeight - 40 - 52, 116, 32),
                                      TextImageButton::Face::Primary, QStringLiteral("继续"), m_makeSureView);
    QObject::connect(m_yesButton, &TextImageButton::clicked, this, [this] { beginToDelete(); });
}

void ShredProgressWindowController::addProGressBlowView()
{
    // The bar sits at y 118 of the window, inside the progress view below the title.
    m_progressView = new CProgressView(m_progressBlowView);
    m_progressView->setGeometry(24, 118 - 40, 392, 4);
    m_progressView->setFocusPolicy(Qt::NoFocus);
    m_progressView->changeProgressValue(10);
    m_cancelNodeLabel->hide();
    m_shredNodeLabel->show();
    m_pathLabel->show();

    m_stopButton = new TextImageButton(QRect((kWidth - 116) / 2, kHeight - 40 - 52, 116, 32),
                                       TextImageButton::Face::Secondary, QStringLiteral("停止"), m_progressBlowView);
    QObject::connect(m_stopButton, &TextImageButton::clicked, this, [this] { stopButtonAction(); });
}

// ---- Buttons ----

void ShredProgressWindowController::cancelButtonAction() { okButtonAction(); }

void ShredProgressWindowController::beginToDelete()
{
    showProgressView();
    doDeleteButtonClick();
}

void ShredProgressWindowController::doDeleteButtonClick()
{
    if (m_delegate)
        m_delegate->doDeleteButtonClick();
}

void ShredProgressWindowController::stopButtonAction()
{
    m_shredNodeLabel->hide();
    m_pathLabel->hide();
    m_cancelNodeLabel->show();
    m_stopButton->setEnabled(false);
    if (m_delegate)
        m_delegate->cancelShred();
}

void ShredProgressWindowController::okButtonAction() { closeWindow(); }

void ShredProgressWindowController::viewLogButtonAction()
{
    closeWindow();
    if (m_delegate)
        m_delegate->viewLog();
}

void ShredProgressWindowController::closeWindow()
{
    m_isPopSortWin = false;
    dropMenu();
    done(QDialog::Accepted);
}

// Escape and the close box: only the confirmation and the end views may be left; during a run the
// window stays until its end view.
void ShredProgressWindowController::reject()
{
    if (shownView() != m_progressBlowView)
        closeWindow();
}

// ---- Views ----

void ShredProgressWindowController::showOnly(QWidget* view)
{
    for (QWidget* each : {m_makeSureView.data(), m_progressBlowView.data(), m_successBlowView.data(), m_failBlowView.data()})
        each->setVisible(each == view);
}

QWidget* ShredProgressWindowController::shownView() const
{
    for (QWidget* each : {m_makeSureView.data(), m_progressBlowView.data(), m_successBlowView.data(), m_failBlowView.data()})
        if (!each->isHidden())
            return each;
    return nullptr;
}

void ShredProgressWindowController::showProgressView()
{
    QMetaObject::invokeMethod(this, [this] {
        showOnly(m_progressBlowView);
        m_titleLabel->setText(kVelmora);
    }, Qt::QueuedConnection);
}

void ShredProgressWindowController::showSeccView()
{
    QMetaObject::invokeMethod(this, [this] {
        showOnly(m_successBlowView);
        m_titleLabel->setText(kVelmora);
    }, Qt::QueuedConnection);
}

void ShredProgressWindowController::showFailView()
{
    QMetaObject::invokeMethod(this, [this] {
        showOnly(m_failBlowView);
        m_titleLabel->setText(kVelmora);
    }, Qt::QueuedConnection);
}

void ShredProgressWindowController::changeProgressValue(int percent, const QString& path)
{
    m_progressView->changeProgressValue(float(percent));
    m_pathLabel->setText(path);
    m_progressView->update();
    m_pathLabel->update();
}

void ShredProgressWindowController::setLevelStr(const QString& text)
{
    m_formatTypeText->setText(EraseMethod::labelForTagText(text));
}

// ---- The method menu ----

QPointF ShredProgressWindowController::menuAnchor() const
{
    return QPointF(kMenuAnchorX, height() - kMenuAnchorFromBottom);
}

void ShredProgressWindowController::openMenuAction()
{
    if (m_isPopSortWin)
        return;
    m_isPopSortWin = true;
    dropMenu();
    m_formatTypeVC = std::make_unique<FormatLTypeViewController>(m_defaults);
    m_formatTypeVC->setDelegate(this);
    m_sortAttachedWindow = NfAttachedWindow::create(m_formatTypeVC->view(), menuAnchor(), this, 1, 0, 0.8f);
    m_sortAttachedWindow->show();
    m_sortAttachedWindow->raise();

    const quint64 generation = ++m_menuGeneration;
    const QPointer<ShredProgressWindowController> guard(this);
    QTimer::singleShot(m_menuCloseDelayMs, [guard, generation] {
        if (guard && guard->m_menuGeneration == generation)
            guard->closeMattachedWindow();
    });
}

void ShredProgressWindowController::mouseEixtView(bool exited)
{
    m_isPopSortWin = exited;
    if (exited)
        closeMattachedWindow();
}

void ShredProgressWindowController::closeMattachedWindow()
{
    if (!m_isPopSortWin)
        return;
    m_isPopSortWin = false;
    dropMenu();
}

// The menu's controller may be in the middle of reporting a click: it and the pop-up go once the
// event has been handled.
void ShredProgressWindowController::dropMenu()
{
    ++m_menuGeneration;
    if (m_formatTypeVC) {
        m_formatTypeVC->setDelegate(nullptr);
        m_formatTypeVC.release()->deleteLater();
    }
    if (NfAttachedWindow* window = m_sortAttachedWindow.data()) {
        m_sortAttachedWindow.clear();
        window->hide();
        window->deleteLater();
    }
}

void ShredProgressWindowController::selectFormatbyType(int tag)
{
    if (EraseMethod::isKnownTag(tag))
        m_formatTypeText->setText(EraseMethod::labelForTag(tag));
    mouseEixtView(true);
}
