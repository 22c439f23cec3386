/*
 * Shows the checkable outline of what an uninstall would remove and takes a confirmed choice
 * through the deletion. The selection object holds the state: a click in the check-box column
 * changes it, and the model, which is given a pointer to that same object, is reloaded to show the
 * change. Confirming hides the window first, and doRemove later passes the checked items to the
 * deletion. Reports then feed the progress counts until uninstallEnd empties the lists and tells
 * the delegate. The window object therefore has to outlive its time on screen.
 */
#include "RightView/Uninstall/YbRelatedFilesWindowController.h"

#include "Public/CustemOutlineView.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TextImageButton.h"
#include "RightView/Uninstall/RelatedFilesCleanDelegate.h"
#include "RightView/Uninstall/RelatedFilesOutlineModel.h"

#include <QHeaderView>
#include <QTimer>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 460;
constexpr int kDelayedStartMs = 500;

} // namespace

YbRelatedFilesWindowController::YbRelatedFilesWindowController(QList<YbAppItemList> groups,
                                                               std::shared_ptr<RelatedFilesDeletion> deletion,
                                                               PzFeatureTracker* usage, QWidget* parent)
    : QDialog(parent), m_selection(std::move(groups)), m_deletion(std::move(deletion)), m_usage(usage)
{
    setWindowTitle(QStringLiteral("卸载"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWindowWidth, kWindowHeight);

    m_outlineView = new CustemOutlineView(this);
    // The outline is 460 - 72 = 388 high; the strip of 72 below it holds the two buttons.
    m_outlineView->setGeometry(0, 0, kWindowWidth, kWindowHeight - 72);
    m_outlineView->setFrameShape(QFrame::NoFrame);
    m_outlineView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outlineView->setExpandsOnDoubleClick(true); // the double action opens or closes a group
    m_model = new RelatedFilesOutlineModel(&m_selection, m_outlineView);
    m_outlineView->setModel(m_model);
    m_outlineView->_setupHeaderCell();

    QHeaderView* header = m_outlineView->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The check box comes first on screen, where its cell draws and takes clicks.
    header->moveSection(header->visualIndex(RelatedFilesOutlineModel::CheckBoxColumn), 0);
    header->setSectionResizeMode(RelatedFilesOutlineModel::CheckBoxColumn, QHeaderView::Fixed);
    // The name column takes what the fixed ones leave: 640 - 48 - 120 = 472, less a vertical
    // scroll bar when one shows.
    header->setSectionResizeMode(RelatedFilesOutlineModel::NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(RelatedFilesOutlineModel::SizeColumn, QHeaderView::Fixed);
    header->resizeSection(RelatedFilesOutlineModel::CheckBoxColumn, 48);
    header->resizeSection(RelatedFilesOutlineModel::SizeColumn, 120);

    m_checkBoxCell = new CheckButtonCell(m_outlineView);
    m_checkBoxCell->setDelegate(this);
    m_outlineView->setItemDelegateForColumn(RelatedFilesOutlineModel::CheckBoxColumn, m_checkBoxCell);
    // Acts on the press, so the view's row number is set before the button is released.
    QObject::connect(m_outlineView, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        m_outlineView->setRowNum(m_outlineView->rowForIndex(index));
    });

    // Cancel spans x 376 to 492 and uninstall 504 to 620, which leaves a gap of 12 between them
    // and 20 at the right edge.
    m_cancelButton = new TextImageButton(QRect(kWindowWidth - 264, kWindowHeight - 54, 116, 36),
                                         TextImageButton::Face::Secondary, QStringLiteral("取消"), this);
    QObject::connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { clickedCancelBtn(); });

    m_uninstallButton = new TextImageButton(QRect(kWindowWidth - 136, kWindowHeight - 54, 116, 36),
                                            TextImageButton::Face::Primary, QStringLiteral("卸载"), this);
    QObject::connect(m_uninstallButton, &QAbstractButton::clicked, this, [this] { clickedDeleteBtn(); });

    reload();
    // The first group opens with its items.
    if (m_model->rowCount() > 0)
        m_outlineView->expand(m_model->index(0, 0));
}

YbRelatedFilesWindowController::~YbRelatedFilesWindowController()
{
    // The cell is a child of the outline and is destroyed only after this body, by the base class,
    // so it must not keep a delegate that is already going away. The pointer is null if the
    // outline went first.
    if (m_checkBoxCell)
        m_checkBoxCell->setDelegate(nullptr);
}

// Open groups are remembered by row number, which holds because toggling a check box does not
// reorder them. When fewer groups are left, the surplus rows are skipped: with 0 and 2 open before
// and one group after, only 0 is opened again.
void YbRelatedFilesWindowController::reload()
{
    // Keep the groups that were open.
    QList<int> expanded;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_outlineView->isExpanded(m_model->index(row, 0)))
            expanded.append(row);
    m_model->reload();
    for (int row : expanded)
        if (row < m_model->rowCount())
            m_outlineView->expand(m_model->index(row, 0));
}

// An index that is neither a group nor an item changes nothing and skips the reload. After a
// toggle the uninstall button follows the whole selection, not just the row clicked.
void YbRelatedFilesWindowController::selectRemoveLanguage(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (m_model->isGroup(index))
        m_selection.toggleGroup(m_model->groupAt(index));
    else if (const YbAppItemPtr item = m_model->itemAt(index))
        m_selection.toggleItem(item);
    else
        return;
    m_uninstallButton->setButtonEnabled(m_selection.uninstallEnabled());
    reload();
}

void YbRelatedFilesWindowController::clickButtonAction(CheckButtonCell*, const QModelIndex& index)
{
    selectRemoveLanguage(index);
}

void YbRelatedFilesWindowController::clickedCancelBtn()
{
    if (m_usage)
        m_usage->logFeatureUse(QStringLiteral("app_cancel_uninstall"));
    closeWindow();
}

void YbRelatedFilesWindowController::clickedDeleteBtn()
{
    if (m_usage)
        m_usage->logFeatureUse(QStringLiteral("app_uninstall"));
    closeWindow();
    // The timer is bound to this object, so destroying the window within the half second cancels
    // the removal; merely hiding it does not.
    QTimer::singleShot(kDelayedStartMs, this, [this] { doRemove(); });
}

// Cancel, uninstall and the end of the flow all finish with Rejected, so the dialog's result does
// not tell whether an uninstall was confirmed.
void YbRelatedFilesWindowController::closeWindow() { done(QDialog::Rejected); }

void YbRelatedFilesWindowController::doRemove()
{
    // Returning here also means that the delegate is not called, since only uninstallEnd does
    // that.
    if (m_selection.selectDeletePath().isEmpty() || !m_deletion)
        return;
    const YbAppItemList items = m_selection.deletionList();
    // The counts and the flag are set before the deletion starts, because a report that finds the
    // flag false is dropped and would be missing from the percentage.
    m_progress.start(items.size());
    m_showingProgress = true;
    m_deletion->executeDelete(items, m_life.ifAlive([this](const YbAppItemPtr& item, bool deleted, bool existedAtStart) {
        deleteRelatedFileOnMain(item, deleted, existedAtStart);
    }));
    m_deletion->showProgress(this);
}

void YbRelatedFilesWindowController::deleteRelatedFileOnMain(const YbAppItemPtr& item, bool deleted,
                                                             bool existedAtStart)
{
    // Reports that arrive after uninstallEnd stop here, so they cannot touch the progress of a
    // finished run.
    if (!m_showingProgress || !m_deletion)
        return;
    const int percent = m_progress.report(item, deleted, existedAtStart);
    // At 100 the label changes to the end message before the bar gets its last value. A report
    // without an item still moves the bar, with an empty path.
    if (percent >= 100)
        m_deletion->changeLabel(m_progress.endMessage());
    m_deletion->changeProgressValue(percent, item ? item->path : QString());
}

void YbRelatedFilesWindowController::uninstallEnd()
{
    // The flag falls first to shut out late reports, then the outline is emptied before the page
    // is told. The delegate must not destroy this window inside the call, as closeWindow still
    // runs after it.
    m_showingProgress = false;
    m_selection.clear();
    reload();
    if (m_delegate)
        m_delegate->completeCleanRelatedFiles();
    closeWindow();
}
