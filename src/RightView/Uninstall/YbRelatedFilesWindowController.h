#pragma once

#include "Platform/BackgroundWork.h"
#include "Public/CheckButtonCell.h"
#include "Public/CustemOutlineView.h"
#include "Public/TextImageButton.h"
#include "RightView/Uninstall/RelatedFilesOutlineModel.h"
#include "RightView/Uninstall/Tool/RelatedFilesDeletion.h"
#include "RightView/Uninstall/Tool/RelatedFilesSelection.h"
#include "RightView/Uninstall/Tool/UninstallDeleteProgress.h"
#include "RightView/Uninstall/Tool/UninstallProgressDelegate.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class PzFeatureTracker;
class RelatedFilesCleanDelegate;

// The related-files window of an uninstall: for each entry, its bundle and related files in an
// outline with check boxes, everything checked at first. Cancel closes it; uninstall closes it and,
// half a second later, hands the checked items (each path once) to the deletion, whose progress
// window then runs modally while the reports come in. When the user closes the result, the window
// tells the page.
//
// The deletion hands each report to the main thread, where the counts and the progress window are
// touched; a report is dropped once this window is gone.
class YbRelatedFilesWindowController : public QDialog,
                                       public UninstallProgressDelegate,
                                       public CheckButtonCellDelegate
{
    Q_OBJECT
public:
    // groups: one related-files list per entry (allRelaltedFiles). deletion may be null while no
    // deletion is available: a confirmed uninstall then stops before anything is removed. usage
    // counts the uses of the two buttons (none when null).
    YbRelatedFilesWindowController(QList<YbAppItemList> groups, std::shared_ptr<RelatedFilesDeletion> deletion,
                                   PzFeatureTracker* usage, QWidget* parent = nullptr);
    ~YbRelatedFilesWindowController() override;

    void setDelegate(RelatedFilesCleanDelegate* delegate) { m_delegate = delegate; }

    const RelatedFilesSelection& selection() const { return m_selection; }
    const UninstallDeleteProgress& progress() const { return m_progress; }

    // A check box of the outline: a group's checks or unchecks all its items, an item's itself.
    void selectRemoveLanguage(const QModelIndex& index);
    void clickButtonAction(CheckButtonCell* cell, const QModelIndex& index) override;
    // The cancel button: counts "app_cancel_uninstall" and closes the window.
    void clickedCancelBtn();
    // The uninstall button: counts "app_uninstall", closes the window and starts doRemove 0.5 s
    // later.
    void clickedDeleteBtn();
    // Closes the window (its close box): nothing is counted.
    void closeWindow();
    // Hands the checked items to the deletion and shows its progress; nothing when nothing is
    // checked.
    void doRemove();
    // The end of the flow: the lists are emptied and the page is told.
    void uninstallEnd() override;

    // A deletion report, on the main thread.
    void deleteRelatedFileOnMain(const YbAppItemPtr& item, bool deleted, bool existedAtStart);

    CustemOutlineView* outlineView() const { return m_outlineView; }
    RelatedFilesOutlineModel* outlineModel() const { return m_model; }
    TextImageButton* cancelButton() const { return m_cancelButton; }
    TextImageButton* uninstallButton() const { return m_uninstallButton; }

private:
    void reload();

    RelatedFilesSelection m_selection;
    UninstallDeleteProgress m_progress;
    std::shared_ptr<RelatedFilesDeletion> m_deletion;
    PzFeatureTracker* m_usage = nullptr;
    bool m_showingProgress = false;
    RelatedFilesCleanDelegate* m_delegate = nullptr;

    QPointer<CustemOutlineView> m_outlineView;
    QPointer<RelatedFilesOutlineModel> m_model;
    QPointer<CheckButtonCell> m_checkBoxCell;
    QPointer<TextImageButton> m_cancelButton;
    QPointer<TextImageButton> m_uninstallButton;

    // Reports that reach the main thread after the window is gone are dropped.
    LifeToken m_life;
};
