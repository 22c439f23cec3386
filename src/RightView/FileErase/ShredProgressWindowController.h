#pragma once

#include "Public/CProgressView.h"
#include "Public/NfAttachedWindow.h"
#include "Public/TextImageButton.h"
#include "RightView/FileErase/FormatLTypeVCDelegate.h"
#include "RightView/FileErase/FormatLTypeViewController.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <memory>

class ShredProgressWindowControllerDelegate;
class UserDefaults;

// The shred window, run modally by the shredder page for one erase request. It first asks for
// confirmation and offers the erase-method menu ("取消" closes it, "继续" starts the run), then shows
// the run's progress with "停止", and at the end the success or the failure view with "好的". Its
// title reads "Velmora". Exactly one of the four views is shown. Main thread only; the view switches
// are queued on the main thread, so any thread may ask for them.
//
// The method menu is a pop-up (NfAttachedWindow) below the method field. It closes 2 s after it
// opens unless the pointer has entered it; once entered, it closes when the pointer leaves it or a
// method is chosen. The close timer is bound to the menu it was started for, so a later menu is
// never closed by an earlier menu's timer.
//
// The stored method is read from, and the menu stores the chosen one in, defaults (which outlive
// the window).
class ShredProgressWindowController : public QDialog, public FormatLTypeVCDelegate
{
    Q_OBJECT
public:
    explicit ShredProgressWindowController(UserDefaults& defaults, QWidget* parent = nullptr);
    ~ShredProgressWindowController() override;

    ShredProgressWindowControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(ShredProgressWindowControllerDelegate* delegate) { m_delegate = delegate; }

    // ---- buttons ----
    void cancelButtonAction();
    void beginToDelete();
    void stopButtonAction();
    void okButtonAction();
    void viewLogButtonAction();
    void openMenuAction();
    void doDeleteButtonClick();

    // ---- views and progress ----
    void showProgressView();
    void showSeccView();
    void showFailView();
    void changeProgressValue(int percent, const QString& path);
    // Shows the label of the tag written as text ("0" to "7"); any other text the first label.
    void setLevelStr(const QString& text);

    // ---- the method menu ----
    void selectFormatbyType(int tag) override;
    void mouseEixtView(bool exited) override;
    void closeMattachedWindow();
    // How long an unentered menu stays open (2000 ms; tests shorten it).
    void setMenuCloseDelayMs(int ms) { m_menuCloseDelayMs = ms; }
    // The point below which the menu opens, in the window's coordinates.
    QPointF menuAnchor() const;

    // ---- state, for tests ----
    bool isPopSortWin() const { return m_isPopSortWin; }
    FormatLTypeViewController* formatTypeVC() const { return m_formatTypeVC.get(); }
    NfAttachedWindow* sortAttachedWindow() const { return m_sortAttachedWindow; }
    CProgressView* progressView() const { return m_progressView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* pathLabel() const { return m_pathLabel; }
    QWidget* progressBlowView() const { return m_progressBlowView; }
    QWidget* successBlowView() const { return m_successBlowView; }
    QWidget* failBlowView() const { return m_failBlowView; }
    QWidget* makeSureView() const { return m_makeSureView; }
    QLabel* cancelNodeLabel() const { return m_cancelNodeLabel; }
    QLabel* shredNodeLabel() const { return m_shredNodeLabel; }
    QLabel* failedNodeLable() const { return m_failedNodeLable; }
    QLabel* successNodeLabel() const { return m_successNodeLabel; }
    QLabel* wipeType() const { return m_wipeType; }
    QLabel* formatTypeText() const { return m_formatTypeText; }
    QPushButton* formatTypeButton() const { return m_formatTypeButton; }
    TextImageButton* cancelButton() const { return m_cancelButton; }
    TextImageButton* yesButton() const { return m_yesButton; }
    TextImageButton* stopButton() const { return m_stopButton; }
    TextImageButton* FailOkButton() const { return m_FailOkButton; }
    TextImageButton* successOkButton() const { return m_successOkButton; }
    QPushButton* logButton() const { return m_logButton; }
    // The view shown now.
    QWidget* shownView() const;

protected:
    void reject() override;

private:
    void addOkButton();
    void addMakeSureView();
    void addProGressBlowView();
    void showOnly(QWidget* view);
    void closeWindow();
    void dropMenu();

    UserDefaults& m_defaults;
    bool m_isPopSortWin = false;
    std::unique_ptr<FormatLTypeViewController> m_formatTypeVC;
    QPointer<NfAttachedWindow> m_sortAttachedWindow;
    quint64 m_menuGeneration = 0;
    int m_menuCloseDelayMs = 2000;
    ShredProgressWindowControllerDelegate* m_delegate = nullptr;

    QPointer<CProgressView> m_progressView;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_pathLabel;
    QPointer<QWidget> m_progressBlowView;
    QPointer<QWidget> m_successBlowView;
    QPointer<QWidget> m_failBlowView;
    QPointer<QWidget> m_makeSureView;
    QPointer<QLabel> m_cancelNodeLabel;
    QPointer<QLabel> m_shredNodeLabel;
    QPointer<QLabel> m_failedNodeLable;
    QPointer<QLabel> m_successNodeLabel;
    QPointer<QLabel> m_wipeType;
    QPointer<QLabel> m_formatTypeText;
    QPointer<QPushButton> m_formatTypeButton;
    QPointer<TextImageButton> m_cancelButton;
    QPointer<TextImageButton> m_yesButton;
    QPointer<TextImageButton> m_stopButton;
    QPointer<TextImageButton> m_FailOkButton;
    QPointer<TextImageButton> m_successOkButton;
    QPointer<QPushButton> m_logButton;
};
