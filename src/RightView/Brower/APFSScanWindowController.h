#pragma once

#include "Public/HandButton.h"
#include "Public/TextImageButton.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

class QPropertyAnimation;
class UserDefaults;
class Workspace;

// A notice with a link to a help page (opened through the workspace given, in the language of the
// defaults given), which fades in when shown and fades out before it closes;
// nothing in the program shows it yet. applicationShouldTerminate is offered for a notice shown
// while the program quits; it is deliberately not hooked into the program's quit, since it cancels
// the first request.
class APFSScanWindowController : public QDialog
{
    Q_OBJECT
public:
    APFSScanWindowController(Workspace& workspace, const UserDefaults& defaults, QWidget* parent = nullptr);

    bool shuttingDown() const { return m_shuttingDown; }
    int iClickCount() const { return m_iClickCount; }
    QLabel* textField() const { return m_textField; }
    QLabel* textField1() const { return m_textField1; }
    QLabel* actualizarLabel() const { return m_actualizarLabel; }
    HandButton* actualizarButton() const { return m_actualizarButton; }
    TextImageButton* okButton() const { return m_okButton; }

    // Asked when the program would quit: answers whether it may quit now. The first time it fades
    // the notice out, remembers the request and answers no; once it was asked, yes.
    bool applicationShouldTerminate();
    // Ends the modal run and closes the notice.
    void closeWindow();
    void okButtonAction() { closeWindow(); }
    // Opens the help page in the default browser.
    void linkButtonAction();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override { close(); }

private:
    void fade(qreal to);
    void animationDidStop();

    Workspace& m_workspace;
    const UserDefaults& m_defaults;
    bool m_shuttingDown = false;
    int m_iClickCount = 0;
    bool m_closing = false;
    QPointer<QLabel> m_textField;
    QPointer<QLabel> m_textField1;
    QPointer<QLabel> m_actualizarLabel;
    QPointer<HandButton> m_actualizarButton;
    QPointer<HandButton> m_actuButton;
    QPointer<TextImageButton> m_okButton;
    QPointer<QPropertyAnimation> m_fade;
};
