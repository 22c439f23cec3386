#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class TextImageButton;
class UserDefaults;
class Workspace;

// The notice shown, modally, when chosen items lie on an NTFS volume, which the shredder does not
// erase: a message, a link to the support team ("SupportTeam" in the link table, in the language of
// the defaults given, opened through workspace) and "好的".
class NTFSWindowController : public QDialog
{
    Q_OBJECT
public:
    NTFSWindowController(Workspace& workspace, const UserDefaults& defaults, QWidget* parent = nullptr);

    TextImageButton* yesButton() const { return m_yesButton; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QPushButton* supportTeamLink() const { return m_supportTeamLink; }

    // "好的": ends the modal loop and closes the window.
    void okButtonAction();
    // Opens the support team's link in the default browser.
    void supportTeamLinkAction();

private:
    Workspace& m_workspace;
    const UserDefaults& m_defaults;
    QPointer<TextImageButton> m_yesButton;
    QPointer<QLabel> m_messageLabel;
    QPointer<QPushButton> m_supportTeamLink;
};
