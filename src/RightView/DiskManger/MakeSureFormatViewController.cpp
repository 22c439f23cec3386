/*
 * Asks for a new name and a file-system type, then switches to a busy bar once the user confirms.
 * The offered types must be set before setName(), which fills the texts and decides whether the
 * type can change and whether confirming is possible. The type menu is a separate attached window
 * whose pointer and click callbacks come back here. m_isPopSortWin steers it: while true, the menu
 * may be closed and a second one is not opened; while false, closeMattachedWindow() does nothing.
 */
#include "RightView/DiskManger/MakeSureFormatViewController.h"

#include "Public/NfAttachedWindow.h"
#include "Public/TemplateImage.h"
#include "Public/TextImageButton.h"
#include "RightView/DiskManger/FormatTypeViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// How long an opened menu waits for the pointer to enter it before it closes by itself.
constexpr int kMenuCloseMs = 2000;
// The type shows in white (grey when it cannot change) on a dark face.
const char* const kTypeFace = "background: rgb(58, 66, 95); border-radius: 3px; padding-left: 6px;";
}

MakeSureFormatViewController::MakeSureFormatViewController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MakeSureFormatViewController"));
    setWindowTitle(QStringLiteral("格式化"));
    setFixedSize(420, 220);

    m_makeSureView = new QWidget(this);
    m_makeSureView->setGeometry(rect());
    m_nameLabel = new QLabel(m_makeSureView);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setGeometry(24, 16, 372, 24);
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_nodeLabel = new QLabel(m_makeSureView);
    m_nodeLabel->setTextFormat(Qt::PlainText);
    m_nodeLabel->setWordWrap(true);
    m_nodeLabel->setGeometry(24, 44, 372, 40);

    auto* nameCaption = new QLabel(QStringLiteral("名称："), m_makeSureView);
    nameCaption->setGeometry(24, 96, 60, 26);
    m_nameTextFiled = new QLineEdit(m_makeSureView);
    m_nameTextFiled->setGeometry(90, 96, 200, 26);
    auto* typeCaption = new QLabel(QStringLiteral("格式："), m_makeSureView);
    typeCaption->setGeometry(24, 130, 60, 26);
    m_typeLabel = new QLabel(m_makeSureView);
    m_typeLabel->setTextFormat(Qt::PlainText);
    m_typeLabel->setGeometry(90, 130, 160, 26);
    m_openImageV = new QLabel(QStringLiteral("▾"), m_makeSureView);
    m_openImageV->setGeometry(254, 130, 16, 26);
    // A transparent flat button lies over the type label and the arrow, so a click on either opens
    // the menu.
    m_typeSelectBut = new QPushButton(m_makeSureView);
    m_typeSelectBut->setFlat(true);
    m_typeSelectBut->setGeometry(86, 130, 190, 26);
    m_typeSelectBut->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    connect(m_typeSelectBut, &QPushButton::clicked, this, [this] { openMenuAction(); });

    m_noButton = new TextImageButton(QRect(190, 172, 100, 32),
                                     TextImageButton::Face::Secondary, QStringLiteral("取消"), m_makeSureView);
    connect(m_noButton, &TextImageButton::clicked, this, [this] { noButtonAction(); });
    m_okButton = new TextImageButton(QRect(300, 172, 100, 32),
                                     TextImageButton::Face::Primary, QStringLiteral("格式化"), m_makeSureView);
    connect(m_okButton, &TextImageButton::clicked, this, [this] { okButtonAction(); });

    // The working view covers the same area as the question view; okButtonAction() hides one and
    // shows the other.
    m_formatView = new QWidget(this);
    m_formatView->setGeometry(rect());
    m_loading = new QProgressBar(m_formatView);
    m_loading->setGeometry(110, 98, 200, 24);
    m_loading->setTextVisible(false);
    m_formatView->hide();
}

MakeSureFormatViewController::~MakeSureFormatViewController()
{
    // The menu window is deleted here if it is still there, because its callbacks capture this
    // dialog. The QPointer is null if the window has already gone.
    if (m_menuWindow)
        delete m_menuWindow.data();
}

void MakeSureFormatViewController::setName(const QString& name, const QString& type)
{
    m_nameLabel->setText(QStringLiteral("格式化'%1'?").arg(name));
    m_nodeLabel->setText(QStringLiteral("格式化后，“%1”上的所有数据都将删除，您想格式化吗？").arg(name));
    m_nameTextFiled->setReadOnly(true);
    m_nameTextFiled->setText(name);
    // A volume starts with its own type where this machine can make it, else with the first it can;
    // an APFS volume keeps its type.
    const bool fixedType = isApfsVolume(type);
    // Any offered type will do for a volume whose type can change. An APFS volume needs APFS
    // itself among them: with only ExFAT offered it cannot be confirmed, while another volume can.
    bool canMake = !m_offered.isEmpty();
    if (fixedType) {
        canMake = false;
        for (const FormatType& offered : std::as_const(m_offered))
            canMake = canMake || offered.argument == QLatin1String("APFS");
    }
    m_typeLabel->setText(fixedType ? shownFormatType(type) : preselectedFormatType(type, m_offered));
    m_typeLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); %1").arg(kTypeFace));
    m_openImageV->show();
    m_typeSelectBut->setEnabled(true);
    // The type is locked in grey, without arrow or menu, both when it is fixed and when nothing
    // can be made. An APFS volume on a machine that makes APFS is therefore locked here and still
    // confirmable below.
    if (fixedType || !canMake) {
        m_typeLabel->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128); %1").arg(kTypeFace));
        m_openImageV->hide();
        m_typeSelectBut->setEnabled(false);
    }
    m_okButton->setButtonEnabled(canMake);
    // Tested first, because unknown formats also leave the offered list empty and would otherwise
    // get the text that blames the computer.
    if (m_formatsUnknown)
        m_nodeLabel->setText(QStringLiteral("磁盘工具没有回答它能格式化成哪些格式，因此无法格式化“%1”。").arg(name));
    else if (!canMake)
        m_nodeLabel->setText(QStringLiteral("这台电脑无法格式化“%1”。").arg(name));
    // The field takes typing once the dialog is up.
    QTimer::singleShot(0, this, [this] { m_nameTextFiled->setReadOnly(false); });
}

void MakeSureFormatViewController::okButtonAction()
{
    // A second confirmation while the erase runs, or one that setName() ruled out, does nothing,
    // even when called directly and not through the button.
    if (isWorking() || !canConfirm())
        return;
    closeMattachedWindow();
    m_makeSureView->hide();
    m_formatView->show();
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_loading->setRange(0, 0);
    if (makeSureToFormat)
        makeSureToFormat(m_nameTextFiled->text(), m_typeLabel->text());
}

void MakeSureFormatViewController::closeWindow()
{
    // Set so that closeMattachedWindow() does not return early: with the pointer inside the menu
    // the flag is false, and the menu would outlive the dialog's closing.
    m_isPopSortWin = true;
    closeMattachedWindow();
    done(0);
}

void MakeSureFormatViewController::openMenuAction()
{
    if (m_isPopSortWin || !m_typeSelectBut->isEnabled())
        return;
    m_isPopSortWin = true;
    // With the pointer in the menu the flag is false, so this can be reached while a menu is still
    // open; the old one goes before a new one is made.
    if (m_menuWindow)
        delete m_menuWindow.data();
    // Collects the places in formatTypes() of the offered types, in that list's order. With only
    // "ExFAT" and "APFS" offered this gives {0, 3}, and a click on the second row reports 3.
    QList<int> types;
    for (int i = 0; i < formatTypes().size(); ++i)
        for (const FormatType& offered : std::as_const(m_offered))
            if (offered.shown == formatTypes().at(i).shown)
                types.append(i);
    m_formatTypeVC = new FormatTypeViewController(types);
    m_formatTypeVC->mouseEixtView = [this](bool exited) { mouseEixtView(exited); };
    m_formatTypeVC->selectFormatbyType = [this](int row) { selectFormatbyType(row); };
    m_menuWindow = NfAttachedWindow::create(m_formatTypeVC, QPointF(280, 50), this, 3, 0, 1.0f);
    if (m_menuWindow)
        m_menuWindow->show();
    // Closes the menu only if the pointer has not entered it by then, since entering clears the
    // flag that closeMattachedWindow() checks.
    QTimer::singleShot(kMenuCloseMs, Qt::PreciseTimer, this, [this] { closeMattachedWindow(); });
}

void MakeSureFormatViewController::selectFormatbyType(int row)
{
    const QList<FormatType>& types = formatTypes();
    // The row is a place in formatTypes(), not in m_offered. A number out of range or a type not
    // offered leaves the label as it was, and the menu closes all the same.
    if (row >= 0 && row < types.size())
        for (const FormatType& offered : std::as_const(m_offered))
            if (offered.shown == types.at(row).shown)
                m_typeLabel->setText(offered.shown);
    mouseEixtView(true);
}

void MakeSureFormatViewController::mouseEixtView(bool exited)
{
    // Entering keeps the menu open by clearing the flag; leaving sets it and closes the menu at
    // once.
    m_isPopSortWin = exited;
    if (exited)
        closeMattachedWindow();
}

void MakeSureFormatViewController::closeMattachedWindow()
{
    if (!m_isPopSortWin)
        return;
    m_isPopSortWin = false;
    m_formatTypeVC = nullptr;
    if (m_menuWindow) {
        m_menuWindow->hide();
        // Deletion waits for the event loop, because this can run inside a callback of the menu's
        // own view, which must survive until that call returns.
        m_menuWindow->deleteLater();
        m_menuWindow = nullptr;
    }
}

QString MakeSureFormatViewController::question() const { return m_nameLabel->text(); }
QString MakeSureFormatViewController::warning() const { return m_nodeLabel->text(); }
QString MakeSureFormatViewController::typeText() const { return m_typeLabel->text(); }
bool MakeSureFormatViewController::typeChangeable() const { return m_typeSelectBut->isEnabled(); }
bool MakeSureFormatViewController::canConfirm() const { return m_okButton->isUsable(); }
// isHidden() looks at the view's own state, so the answer does not depend on whether the dialog
// itself is on screen.
bool MakeSureFormatViewController::isWorking() const { return !m_formatView->isHidden(); }
