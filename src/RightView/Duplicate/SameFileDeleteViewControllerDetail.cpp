// The duplicate screen's result view: categories, check boxes, summary, sorting, context menu, and
// the deletion of the checked copies.
#include "RightView/Duplicate/SameFileDeleteViewController.h"

#include "Public/CheckBoxImage.h"
#include "Platform/AlertPresenter.h"
#include "Platform/Workspace.h"
#include "Public/PathToolTip.h"
#include "Public/CommUti.h"
#include "Public/NewOutlineView.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "Public/TextImageButton.h"
#include "RightView/Duplicate/Animation.h"
#include "RightView/Duplicate/DuplicateOutlineModel.h"
#include "RightView/Duplicate/DuplicationLeftCell.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

// Why a copy stayed: for a refusal by the deleter's rules, the rule's reason as the deleter gives it.
QString reasonText(DuplicateDeletion::Outcome outcome, const QString& reason)
{
    // Called only for copies that were not removed, so the default branch in practice words a
    // removal that was tried and failed.
    switch (outcome) {
    case DuplicateDeletion::Outcome::Changed:
        return QStringLiteral("扫描后已更改");
    case DuplicateDeletion::Outcome::LastCopy:
        return QStringLiteral("没有其他未更改的副本");
    case DuplicateDeletion::Outcome::Refused:
        return reason;
    default:
        return QStringLiteral("无法删除");
    }
}

} // namespace

// ---- Summary, header box and category cells ----

void SameFileDeleteViewController::showSummary(const QString& text)
{
    // The plain text is kept even when the label is gone, because setSelectCount builds the next
    // summary from it.
    m_summary = text;
    if (!m_titleLabel)
        return;
    // The selection count is the last number of the text; it is set in bold.
    qsizetype end = text.size();
    // Two backward scans find the last run of digits. For "A, 12 B." the first stops with end at
    // 5, just past the 2, and the second with start at 3, so "12" becomes bold.
    while (end > 0 && !text.at(end - 1).isDigit())
        --end;
    qsizetype start = end;
    while (start > 0 && text.at(start - 1).isDigit())
        --start;
    QString markup = text.toHtmlEscaped();
    // The three pieces are escaped separately so that the added bold tags stay markup while the
    // text around them cannot turn into any. Without a digit start equals end, and the whole
    // escaped text is shown with no bold part.
    if (start < end)
        markup = text.left(start).toHtmlEscaped() + QStringLiteral("<b>") + text.mid(start, end - start)
            + QStringLiteral("</b>") + text.mid(end).toHtmlEscaped();
    m_titleLabel->setText(markup);
    // The tooltip carries only the part before the first comma, leaving out the selection count.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    m_titleLabel->setToolTip(pathToolTip(comma >= 0 ? text.left(comma) : text));
}

void SameFileDeleteViewController::setSelectCount()
{
    // Only the part after the first comma is rebuilt: the leading part is taken back from the
    // summary shown last. Whatever calls showSummary must therefore keep the selection behind the
    // first comma.
    const qsizetype comma = m_summary.indexOf(QLatin1Char(','));
    const QString first = comma >= 0 ? m_summary.left(comma) : m_summary;
    showSummary(QStringLiteral("%1, %2.").arg(first, m_result.selectionPart()));
}

void SameFileDeleteViewController::changeAllSelectCheckBoxState()
{
    // The result model decides both the tick and the image, so the header box follows the checked
    // rows rather than the last click on it.
    const DuplicateResult::HeaderState state = m_result.changeAllSelectCheckBoxState();
    m_headerImage = state.image;
    if (m_headerBox) {
        m_headerBox->setChecked(state.on);
        m_headerBox->setIcon(QIcon(imageNamed(state.image)));
    }
    showSummary(m_result.summaryForShown());
}

void SameFileDeleteViewController::setRemoveButtonState()
{
    // A running deletion keeps the button disabled even though copies are still selected;
    // deleteFinished clears m_deleting before it calls this.
    if (m_removeButton)
        m_removeButton->setEnabled(!m_result.allSelectNumArr().empty() && !m_deleting);
}

void SameFileDeleteViewController::showSameFileSize()
{
    // The position in m_allViewArr is the segment number: 0 shows the total, and each other cell
    // takes the size of the category whose segment equals its index. A cell with no matching
    // category keeps 0 and reads "0.0KB".
    for (int index = 0; index < m_allViewArr.size(); ++index) {
        if (!m_allViewArr[index])
            continue;
        quint64 size = 0;
        if (index == 0)
            size = m_result.totalSize();
        for (const DuplicateResult::Category& category : DuplicateResult::categories)
            if (category.segment == index)
                size = m_result.categorySize(category.type);
        m_allViewArr[index]->setSizeTextFieldString(size == 0 ? QStringLiteral("0.0KB") : CommUti::convertVolSpace(size));
    }
}

void SameFileDeleteViewController::reloadOutline()
{
    if (!m_model || !m_outline) {
        return;
    }
    // Expanded groups are remembered by node, not by row, because a removal or a new sort order
    // can shift the rows. After the reload the old pointers are only compared, not followed, so a
    // group that has left the result is simply not found.
    QSet<const TreeNode*> expanded;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_outline->isExpanded(index))
            expanded.insert(DuplicateOutlineModel::nodeOf(index));
    }
    m_model->reload();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (expanded.contains(DuplicateOutlineModel::nodeOf(index)))
            m_outline->expand(index);
    }
}

void SameFileDeleteViewController::refreshAfterCheck()
{
    setRemoveButtonState();
    changeAllSelectCheckBoxState();
    // The signal spans the top-level rows, that is the groups, and needs at least one row to form
    // a valid range. The viewport update below repaints the file rows under them as well.
    if (m_model && m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, DuplicateOutlineModel::ColumnCount - 1));
    if (m_outline)
        m_outline->viewport()->update();
}

// ---- Categories and check boxes ----

void SameFileDeleteViewController::segmentSelect(int segment)
{
    // The result has to switch first, since the summary, the outline and the highlight below are
    // all read from it.
    m_result.segmentSelect(segment);
    if (m_result.treeData())
        changeAllSelectCheckBoxState();
    showSummary(m_result.summaryForShown());
    reloadOutline();
    // The highlight follows the segment the result reports as selected, not the argument, so the
    // cells agree with the list shown.
    for (int index = 0; index < m_allViewArr.size(); ++index)
        if (m_allViewArr[index])
            m_allViewArr[index]->setHiglightImage(index == m_result.remberWitchSelect());
}

void SameFileDeleteViewController::clickButtonAction(CheckButtonCell*, const QModelIndex& index)
{
    SimpleTreeNode* node = DuplicateOutlineModel::nodeOf(index);
    // Clicks are ignored while a deletion runs, because the worker uses a copy of the selection
    // and a change here would no longer reach it.
    if (!node || m_deleting)
        return;
    if (node->data().isLeaf) {
        // A click on a file may be held back until the user agrees. Only the first button, index
        // 0, applies the check; any other answer leaves the selection as clickFile left it.
        if (m_result.clickFile(node) == DuplicateResult::Click::NeedsConfirmation) {
            AlertRequest request;
            request.messageText = QStringLiteral("您确定要删除所有重复文件吗？");
            request.informativeText = QStringLiteral(" ");
            request.buttons = {QStringLiteral("好的"), QStringLiteral("取消")};
            if (runAlert(m_services.alerts, request) == 0)
                m_result.confirmCheckLastCopy(node);
        }
    } else {
        m_result.clickGroup(node);
    }
    // Runs after a declined question too, so the rows, the header box and the summary are redrawn
    // from the actual selection.
    refreshAfterCheck();
}

void SameFileDeleteViewController::setAllSelectOrNoSelect(bool on)
{
    if (m_deleting)
        return;
    SimpleTreeNode* root = m_result.treeData();
    // With an empty tree neither the selection nor the stored header image changes, and the icon
    // is set again from the old image.
    if (root && root->numberOfChildren() > 0) {
        m_result.setAllSelectOrNoSelect(on);
        m_headerImage = CheckBoxImage::forState(on ? CheckBoxImage::State::Some : CheckBoxImage::State::None);
    }
    if (m_headerBox)
        m_headerBox->setIcon(QIcon(imageNamed(m_headerImage)));
    setRemoveButtonState();
    setSelectCount();
    // This also recomputes the header image from the result, so the image chosen above is not the
    // last word.
    refreshAfterCheck();
}

void SameFileDeleteViewController::sortByColumn(int column)
{
    // The arrow moves only when the result accepted the column as a sort key, and its direction is
    // read back from the result after the sort. The outline is reloaded in either case.
    if (m_result.sortByColumn(DuplicateOutlineModel::columnIdentifier(column)) && m_outline) {
        m_outline->header()->setSortIndicatorShown(true);
        m_outline->header()->setSortIndicator(column, m_result.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    reloadOutline();
}

void SameFileDeleteViewController::listRightMouseDown(QMouseEvent* event)
{
    SimpleTreeNode* root = m_result.treeData();
    if (!event || !root || root->numberOfChildren() == 0 || !m_outline)
        return;
    SimpleTreeNode* node = DuplicateOutlineModel::nodeOf(m_outline->indexAt(event->position().toPoint()));
    // Group rows and the empty space below the list get no menu.
    if (!node || !node->data().isLeaf || node->data().name.isEmpty())
        return;
    // The path is copied because the menu runs its own event loop, during which the result, and
    // with it the node, may change.
    const QString path = node->data().name;
    QMenu menu(m_outline);
    QObject::connect(menu.addAction(QStringLiteral("打开")), &QAction::triggered, &menu,
                     [this, path] { openFinderWhenClickItems(path); });
    QObject::connect(menu.addAction(QStringLiteral("在文件夹中显示")), &QAction::triggered, &menu,
                     [this, path] { showInFinderWhenClickItems(path); });
    menu.exec(m_outline->viewport()->mapToGlobal(event->position().toPoint()));
}

void SameFileDeleteViewController::openFinderWhenClickItems(const QString& path)
{
    if (m_services.workspace)
        m_services.workspace->openFile(path);
}

void SameFileDeleteViewController::showInFinderWhenClickItems(const QString& path)
{
    if (m_services.workspace)
        m_services.workspace->selectFile(path);
}

// ---- Deletion ----

void SameFileDeleteViewController::removeBtnClicked()
{
    if (m_deleting)
        return;
    // The use is counted when the button is pressed, before the confirmation, so a cancelled
    // deletion counts too.
    if (m_services.usage)
        m_services.usage->logFeatureUse(QStringLiteral("duplicate_file_delete"));
    if (m_services.confirmDelete)
        m_services.confirmDelete(m_detailView, this);
}

void SameFileDeleteViewController::deleteFileButtonAction()
{
    // The first view serves as the timer's context: if it is destroyed during the delay, the call
    // is dropped and the captured screen is not touched.
    QTimer::singleShot(m_services.removeDelayMs, m_fristView, [this] { doRemoveDuplicateAction(); });
}

void SameFileDeleteViewController::doRemoveDuplicateAction()
{
    // Checked again here because a search or another deletion may have started during the delay
    // after the confirmation.
    if (m_deleting || m_workerRunning)
        return;
    m_deleting = true;
    m_bSearchFinished = false;
    m_keptReport.clear();
    m_keptRefused = false;
    m_keptFailed = false;
    m_isClickStopRemove = false;
    if (m_removeButton)
        m_removeButton->setEnabled(false);
    if (m_addFileBut)
        m_addFileBut->setEnabled(false);
    if (m_stopRemoveBtn) {
        m_stopRemoveBtn->show();
        m_removeButton->hide();
    }

    // The selection is frozen here: the worker goes through this copy, never the live list.
    const std::vector<TreeNodePtr> nodes = m_result.allSelectNumArr();
    std::vector<DuplicateDeletion::Item> items;
    // Each checked copy is paired with its siblings and whether those are checked too. In a group
    // A, B, C with A and B checked, A gets (B, true) and (C, false), and B gets (A, true) and (C,
    // false). Items are added in the order of nodes, so one index serves both lists in the
    // worker's callback.
    for (const TreeNodePtr& node : nodes) {
        const SimpleNodeData& data = SimpleTreeNode::dataOf(node.get());
        DuplicateDeletion::Item item;
        item.copy = DuplicateCopy{data.file, data.bundle};
        if (const TreeNode* group = node->nodeParent())
            for (const TreeNodePtr& sibling : group->children()) {
                const SimpleNodeData& other = SimpleTreeNode::dataOf(sibling.get());
                if (sibling != node)
                    item.others.emplace_back(DuplicateCopy{other.file, other.bundle}, other.selectNum == 1);
            }
        items.push_back(std::move(item));
    }
    // The worker holds its own reference to the flag, so it stays valid after deleteFinished
    // resets the member or the screen goes away.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_bStopDelTask = stop;
    const DuplicateDeletion::Services services = m_services.deletionServices();
    // What each item's outcome does to the result, on the main thread while the screen lives.
    const std::function<void(const TreeNodePtr&, const QString&, DuplicateDeletion::Outcome, const QString&)> apply =
        [this](const TreeNodePtr& node, const QString& path, DuplicateDeletion::Outcome outcome, const QString& reason) {
            deleteUpView(path);
            if (outcome == DuplicateDeletion::Outcome::Removed) {
                // Only a removed copy leaves the result, and the sizes and the outline are then
                // redrawn from it. A kept copy stays listed and adds one line to the report that
                // deleteFinished shows.
                m_result.refreshOutlineView(static_cast<SimpleTreeNode*>(node.get()));
                showSameFileSize();
                reloadOutline();
            } else {
                m_keptReport << QStringLiteral("%1：%2").arg(path, reasonText(outcome, reason));
                m_keptRefused = m_keptRefused || outcome == DuplicateDeletion::Outcome::Refused;
                m_keptFailed = m_keptFailed || outcome == DuplicateDeletion::Outcome::Failed;
            }
        };
    const LifeWatch watch = m_life.watch();
    // The worker touches the screen only through apply, which the watch delivers on the main
    // thread. The captured nodes keep each row's node alive until its outcome has been applied,
    // even if the result has dropped it.
    m_life.runInBackground(
        [items, nodes, stop, services, watch, apply] {
            DuplicateDeletion deletion(services);
            deletion.run(items, *stop,
                         {[&](size_t index, DuplicateDeletion::Outcome outcome, const QString& reason) {
                             watch.deliverOnMain([apply, node = nodes[index], path = items[index].copy.displayPath(),
                                                  outcome, reason] { apply(node, path, outcome, reason); });
                         }});
        },
        [this] { deleteFinished(); });
}

void SameFileDeleteViewController::deleteUpView(const QString& name)
{
    if (m_deleteName)
        m_deleteName->setText(name);
    if (m_deleteImage)
        m_deleteImage->setPixmap(imageNamed(QStringLiteral("loading_%1").arg(m_progressNum)));
    // The picture number runs from 1 to 12 and then returns to 1, moving on by one for each
    // reported item.
    m_progressNum = m_progressNum < 12 ? m_progressNum + 1 : 1;
}

void SameFileDeleteViewController::stopRemoveBtnClicked()
{
    // Only the request is recorded here. The screen stays in its deleting state until the worker
    // returns and deleteFinished runs, which then uses m_isClickStopRemove to tell a stop from a
    // normal end.
    if (m_bStopDelTask)
        m_bStopDelTask->store(true);
    m_isClickStopRemove = true;
}

void SameFileDeleteViewController::deleteFinished()
{
    m_deleting = false;
    m_bStopDelTask.reset();
    // Read before the flag is reset below. A stopped deletion drops the remaining selection and
    // shows no alert, even if some copies were kept.
    const bool stopped = m_isClickStopRemove;
    if (stopped)
        m_result.clearSelection();
    if (!stopped && (!m_result.allSelectNumArr().empty() || !m_keptReport.isEmpty())) {
        AlertRequest request;
        // Administrator rights are blamed only where a removal was tried: a copy the deleter's
        // rules refused was never tried, and its line says which rule.
        request.messageText = m_keptRefused && !m_keptFailed ? QStringLiteral("某些文件无法删除！")
                                                             : QStringLiteral("某些需要管理员权限的文件无法删除！");
        request.informativeText = m_keptReport.join(QLatin1Char('\n'));
        request.buttons = {QStringLiteral("好的")};
        runAlert(m_services.alerts, request);
    }
    changeAllSelectCheckBoxState();
    m_result.updateCheckBox();
    // Set after changeAllSelectCheckBoxState, which may have chosen another image, so the header
    // box ends up unchecked after every deletion.
    m_headerImage = CheckBoxImage::forState(CheckBoxImage::State::None);
    if (m_headerBox) {
        m_headerBox->setChecked(false);
        m_headerBox->setIcon(QIcon(imageNamed(m_headerImage)));
    }
    m_isClickStopRemove = false;
    m_bSearchFinished = true;
    if (m_deleteName)
        m_deleteName->clear();
    if (m_deleteImage)
        m_deleteImage->clear();
    if (m_stopRemoveBtn)
        m_stopRemoveBtn->hide();
    if (m_removeButton)
        m_removeButton->show();
    if (m_addFileBut)
        m_addFileBut->setEnabled(true);
    showSameFileSize();
    reloadOutline();
    // Depends on m_deleting being false by now; otherwise the button would stay disabled with
    // copies still selected.
    setRemoveButtonState();
    setSelectCount();
}
