#pragma once

#include "Public/CProgressView.h"
#include "Public/TextImageButton.h"
#include "RightView/Uninstall/Tool/UninstallProgressDelegate.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

// The modal progress window of an uninstall: a thin bar with the path of the item just reported,
// replaced from 100 per cent on by the end view, a message with the space freed and an OK button.
// OK and the close box both end the flow: the delegate hears uninstallEnd, then the window closes.
// Main thread.
class UninstallProgressWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit UninstallProgressWindowController(QWidget* parent = nullptr);

    void setDelegate(UninstallProgressDelegate* delegate) { m_delegate = delegate; }

    // Shows the percent on the bar and the path; from 100 on the end view takes the place of the
    // bar.
    void changeProgressValue(int percent, const QString& path);
    // The end view's message; where it wraps, a size stays on one line with its unit.
    void changeLabel(const QString& message);
    // OK: the delegate hears uninstallEnd, the window closes.
    void okButtonAction();
    // The close box: the same as OK.
    void closeWindow();

    CProgressView* aProgressView() const { return m_aProgressView; }
    TextImageButton* okButton() const { return m_okButton; }
    QLabel* pathLabel() const { return m_pathLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QWidget* endView() const { return m_endView; }
    QWidget* progressView() const { return m_progressView; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void finish();

    QPointer<CProgressView> m_aProgressView;
    QPointer<TextImageButton> m_okButton;
    UninstallProgressDelegate* m_delegate = nullptr;
    QPointer<QLabel> m_pathLabel;
    QPointer<QLabel> m_messageLabel;
    QPointer<QWidget> m_endView;
    QPointer<QWidget> m_progressView;
    bool m_finished = false;
};
