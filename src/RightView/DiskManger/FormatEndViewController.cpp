/*
 * Shows an outcome text above a single button. The button, Escape and the window's close box all
 * end in closeWindow(), the last two through the overridden reject().
 */
#include "RightView/DiskManger/FormatEndViewController.h"

#include "Public/TextImageButton.h"

#include <QLabel>

FormatEndViewController::FormatEndViewController(const QString& message, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormatEndViewController"));
    setWindowTitle(QStringLiteral("格式化"));
    setFixedSize(360, 150);
    m_message = new QLabel(message, this);
    // Plain text keeps any markup in the message from being rendered.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setGeometry(24, 24, 312, 60);
    m_closeButton = new TextImageButton(QRect(130, 100, 100, 32),
                                        TextImageButton::Face::Secondary, QStringLiteral("好的"), this);
    connect(m_closeButton, &TextImageButton::clicked, this, [this] { closeWindow(); });
}

void FormatEndViewController::closeWindow()
{
    // The callback runs while the dialog is still open; when unset, the dialog just closes.
    if (getallVolumes)
        getallVolumes();
    done(0);
}

QString FormatEndViewController::message() const { return m_message->text(); }
