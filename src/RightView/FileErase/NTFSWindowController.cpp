#include "RightView/FileErase/NTFSWindowController.h"

#include "Platform/Workspace.h"
#include "Public/LinkUrl.h"
#include "Public/TextImageButton.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 180;

} // namespace

NTFSWindowController::NTFSWindowController(Workspace& workspace, const UserDefaults& defaults, QWidget* parent)
    : QDialog(parent), m_workspace(workspace), m_defaults(defaults)
{
    setObjectName(QStringLiteral("NTFSWindowController"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);

    m_messageLabel = new QLabel(QStringLiteral("所选项目位于 NTFS 格式的磁盘上，无法擦除。"), this);
    m_messageLabel->setGeometry(24, 28, kWidth - 48, 48);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_supportTeamLink = new QPushButton(QStringLiteral("联系技术支持"), this);
    m_supportTeamLink->setGeometry((kWidth - 120) / 2, 80, 120, 24);
    m_supportTeamLink->setFlat(true);
    m_supportTeamLink->setCursor(Qt::PointingHandCursor);
    m_supportTeamLink->setStyleSheet(QStringLiteral("color: rgb(74, 72, 245); text-decoration: underline;"));
    QObject::connect(m_supportTeamLink, &QPushButton::clicked, this, [this] { supportTeamLinkAction(); });

    m_yesButton = new TextImageButton(QRect((kWidth - 116) / 2, kHeight - 56, 116, 32),
                                      TextImageButton::Face::Secondary, QStringLiteral("好的"), this);
    QObject::connect(m_yesButton, &TextImageButton::clicked, this, [this] { okButtonAction(); });
}

void NTFSWindowController::okButtonAction() { done(QDialog::Accepted); }

void NTFSWindowController::supportTeamLinkAction()
{
    if (const auto link = LinkUrl::GetUrl(m_defaults, QStringLiteral("SupportTeam")))
        m_workspace.openUrl(QUrl(*link));
}
