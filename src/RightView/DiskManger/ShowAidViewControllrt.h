#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class CProgressView;
class QListWidget;
class TextImageButton;

// The output window of one first-aid run: one row per output chunk, the bar, and "完成", usable
// once the run has ended; "完成" closes the window and asks the page for a rescan, the close box
// only closes it. A run that was refused or failed ends with its reason as the last row and the bar
// where it stood: only a run that succeeded fills it.
class ShowAidViewControllrt : public QDialog
{
    Q_OBJECT

public:
    explicit ShowAidViewControllrt(QWidget* parent = nullptr);

    std::function<void()> closeShowAidWindow;

    void changeShowOutPut(const QString& row);
    // The run's n-th output notice moves the bar to 5n (99 at most); 101 (the run's end) fills it
    // and makes "完成" usable.
    void setProgressValue(float value);
    // The run was refused or failed: the reason as a row, "完成" usable, the bar left as it is.
    void showFailure(const QString& reason);
    void completeButAction();
    void closeWindow() { done(0); }

    const QStringList& rows() const { return m_allShowStrArr; }
    float progress() const;
    bool isComplete() const;
    bool hasFailed() const { return m_failed; }
    TextImageButton* completeButton() const { return m_completeBut; }

protected:
    void reject() override { closeWindow(); }

private:
    QStringList m_allShowStrArr;
    QListWidget* m_showTableView;
    CProgressView* m_progress;
    TextImageButton* m_completeBut;
    float m_percent = 0;
    bool m_failed = false;
};
