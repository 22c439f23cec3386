#pragma once

#include "Public/TextImageButton.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>


// A one-button notice ("好的") of the browser cleaner; nothing in the program shows it yet.
class CloseInterViewEndWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit CloseInterViewEndWindowController(QWidget* parent = nullptr);

    TextImageButton* closeButton() const { return m_closeButton; }
    void closeButtonAction();
    // Closes the notice and ends its modal run.
    void closeWindow();

protected:
    void reject() override { closeWindow(); }

private:
    QPointer<TextImageButton> m_closeButton;
};
