#pragma once

#include <QDialog>
#include <QPointer>

class MarkSureDeleteWCDelegate;
class PzFeatureTracker;
class TextImageButton;

// The modal delete confirmation shared by the duplicate and large-file screens: "取消" closes it,
// "删除" counts "big_file_delete" (whichever screen opened it) with the counters given, tells the
// delegate and closes it.
class MarkSureDeleteWC : public QDialog
{
    Q_OBJECT
public:
    explicit MarkSureDeleteWC(PzFeatureTracker& usage, QWidget* parent = nullptr);

    // Shows the confirmation over parent's window until it is answered.
    static void runModal(QWidget* parent, MarkSureDeleteWCDelegate* delegate, PzFeatureTracker& usage);

    MarkSureDeleteWCDelegate* delegate() const { return m_delegate; }
    void setDelegate(MarkSureDeleteWCDelegate* delegate) { m_delegate = delegate; }
    TextImageButton* cancelButton() const { return m_cancelButton; }
    TextImageButton* okButton() const { return m_okButton; }

    void cancelButtonAction();
    void okButtonAction();
    void closeWindow();

private:
    PzFeatureTracker& m_usage;
    MarkSureDeleteWCDelegate* m_delegate = nullptr;
    QPointer<TextImageButton> m_cancelButton;
    QPointer<TextImageButton> m_okButton;
};
