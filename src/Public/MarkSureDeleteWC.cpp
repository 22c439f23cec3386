/*
 * Asks for confirmation before a deletion and reports a yes through a delegate. Both buttons end
 * in the same close step; only the confirming one records the use and calls the delegate first.
 * The static entry point blocks in a nested event loop until the dialog closes.
 */
#include "Public/MarkSureDeleteWC.h"

#include "Public/PzFeatureTracker.h"
#include "Public/TextImageButton.h"
#include "Public/MarkSureDeleteWCDelegate.h"

#include <QLabel>

MarkSureDeleteWC::MarkSureDeleteWC(PzFeatureTracker& usage, QWidget* parent) : QDialog(parent), m_usage(usage)
{
    setObjectName(QStringLiteral("MarkSureDeleteWC"));
    setWindowTitle(QStringLiteral("删除"));
    setFixedSize(360, 160);
    auto* message = new QLabel(QStringLiteral("确定要删除所选文件吗？"), this);
    message->setGeometry(24, 30, 312, 40);
    message->setAlignment(Qt::AlignCenter);

    m_cancelButton = new TextImageButton(QRect(60, 100, 110, 32),
                                         TextImageButton::Face::Secondary, QStringLiteral("取消"), this);
    connect(m_cancelButton, &TextImageButton::clicked, this, [this] { cancelButtonAction(); });

    m_okButton = new TextImageButton(QRect(190, 100, 110, 32),
                                     TextImageButton::Face::Primary, QStringLiteral("删除"), this);
    connect(m_okButton, &TextImageButton::clicked, this, [this] { okButtonAction(); });
}

void MarkSureDeleteWC::cancelButtonAction() { closeWindow(); }

// The delegate runs while the dialog is still open, and the window closes only after it returns.
// Without a delegate the use is still counted.
void MarkSureDeleteWC::okButtonAction()
{
    m_usage.logFeatureUse(QStringLiteral("big_file_delete"));
    if (m_delegate)
        m_delegate->deleteFileButtonAction();
    closeWindow();
}

// Both answers end with result 0, so the value exec returns cannot tell them apart.
void MarkSureDeleteWC::closeWindow() { done(0); }

void MarkSureDeleteWC::runModal(QWidget* parent, MarkSureDeleteWCDelegate* delegate, PzFeatureTracker& usage)
{
    MarkSureDeleteWC window(usage, parent ? parent->window() : nullptr);
    window.setDelegate(delegate);
    window.exec();
}
