#pragma once

#include "Public/TextImageButton.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

class CloseBrowerWindowControllerDelegate;

// The dialog that asks the user to let the page close the running browsers: the note naming them,
// "取消" and "关闭". "关闭" tells the delegate before the modal run ends; "取消" and the close box
// only end it. The page makes it once and runs it again each time.
class CloseBrowerWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit CloseBrowerWindowController(QWidget* parent = nullptr);

    CloseBrowerWindowControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(CloseBrowerWindowControllerDelegate* delegate) { m_delegate = delegate; }

    // Shows the note the page builds ("请关闭%@浏览器，重新开始！" with the browsers' names).
    void changeNodeLabelWithStr(const QString& note);

    // Centres the dialog on its screen and runs it application-modally.
    int runModal();

    void cancelButtonAction();
    void closeButtonAction();
    // Closes the dialog and ends its modal run.
    void closeWindow();

    QLabel* noteLabel() const { return m_noteLabel; }
    TextImageButton* cancelButton() const { return m_cancelButton; }
    TextImageButton* closeButton() const { return m_closeButton; }

protected:
    void reject() override;

private:
    CloseBrowerWindowControllerDelegate* m_delegate = nullptr;
    QPointer<QLabel> m_noteLabel;
    QPointer<TextImageButton> m_cancelButton;
    QPointer<TextImageButton> m_closeButton;
};
