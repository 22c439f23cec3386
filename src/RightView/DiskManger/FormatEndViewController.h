#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class TextImageButton;

// The dialog that follows an erase, with the erase's outcome and "好的"; closing it in any way asks
// the page for a rescan.
class FormatEndViewController : public QDialog
{
    Q_OBJECT

public:
    explicit FormatEndViewController(const QString& message, QWidget* parent = nullptr);

    std::function<void()> getallVolumes;

    void closeWindow();
    QString message() const;
    TextImageButton* closeButton() const { return m_closeButton; }

protected:
    void reject() override { closeWindow(); }

private:
    QLabel* m_message;
    TextImageButton* m_closeButton;
};
