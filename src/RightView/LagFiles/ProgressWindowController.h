#pragma once

#include "Public/CProgressView.h"
#include "Public/TextImageButton.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

class ProgressWindowControllerDelegate;

// The modal progress window of a large-file deletion: a thin bar with the path of the item being
// removed and "停止". At 100 per cent it closes and tells its delegate removeEnd. Its close box only
// closes it: the deletion goes on. Main thread.
class ProgressWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressWindowController(QWidget* parent = nullptr);

    ProgressWindowControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(ProgressWindowControllerDelegate* delegate) { m_delegate = delegate; }

    void changeProgressValue(int percent, const QString& path);
    void stopButtonAction();
    void closeWindow();

    CProgressView* progressView() const { return m_progressView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* pathLabel() const { return m_pathLabel; }
    TextImageButton* stopButton() const { return m_stopButton; }

protected:
    void reject() override;

private:
    ProgressWindowControllerDelegate* m_delegate = nullptr;
    QPointer<CProgressView> m_progressView;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_pathLabel;
    QPointer<TextImageButton> m_stopButton;
    bool m_ended = false;
};
