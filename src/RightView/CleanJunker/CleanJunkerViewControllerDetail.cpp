// The category detail screen of the junk cleaner: the outline of one category's tree, where lines
// are chosen one by one, with the select-all box in its header, the selection label and the sort
// of the application-junk category.
#include "RightView/CleanJunker/CleanJunkerViewController.h"

#include "Public/CheckBoxImage.h"
#include "Platform/FileOperations.h"
#include "Platform/Workspace.h"
#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/CustomHeaderCell.h"
#include "Public/LagImageATextCell.h"
#include "Public/OnlyImageButton.h"
#include "Public/SocialOutlineView.h"
#include "Public/TemplateImage.h"
#include "RightView/CleanJunker/JunkOutlineModel.h"
#include "RightView/CleanJunker/QvApplicationJunkNameCell.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>


namespace {

// Where the outline starts below the page's top: under the window's title, the back button, the
// category's title and the selection label.
constexpr int kOutlineTop = 92;

// Pixel widths of the fixed columns. The name column stretches over the rest: the three take 218,
// so an outline 800 wide leaves 582 for the name.
constexpr int kCheckBoxColumnWidth = 48;
constexpr int kSizeColumnWidth = 110;
constexpr int kOpenColumnWidth = 60;

// The two values m_applicationJunkSortKey takes in this file. sortApplicationJunk() compares with
// the title key only and treats any other value as a sort by size.
const QString kTitleKey = QStringLiteral("title");
const QString kNodeSizeKey = QStringLiteral("nodeSize");

// The open column: the line's open image, centred in the cell.
class OpenButtonCell : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model first, so the changes have to come after it.
    // Clearing HasDisplay drops any text the model supplies and leaves only the image.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationAlignment = Qt::AlignCenter;
        option->decorationSize = QSize(16, 16);
        option->displayAlignment = Qt::AlignCenter;
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
};

} // namespace

// Builds the widgets once and leaves the screen hidden, with no category in the outline;
// detailButtonAction() fills and shows it. The select-all button is made separately by
// outlineViewTitleCheckBox(), which needs the outline created here.
void CleanJunkerViewController::buildDetailScreen(QWidget* root)
{
    m_subDetailView = new QWidget(root);
    m_subDetailView->setGeometry(0, 0, root->width(), root->height());

    m_backToDetailButton = new OnlyImageButton(m_subDetailView);
    m_backToDetailButton->setGeometry(12, 54, 24, 24);
    m_backToDetailButton->setImageFromFileNormalName(
        QStringLiteral("btn_detail_back"), QStringLiteral("btn_detail_back_press"),
        QStringLiteral("btn_detail_back_hover"), QStringLiteral("btn_detail_back_disable"));
    m_backToDetailButton->setToolTip(QStringLiteral("返回"));
    // m_subDetailView is the context object: Qt drops the connection when that widget is
    // destroyed, so the captured this is not used after it.
    QObject::connect(m_backToDetailButton, &QAbstractButton::clicked, m_subDetailView,
                     [this] { backToDetailButtonAction(); });

    m_subDetailTitleLabel =
        makeLabel(m_subDetailView, QRect(48, 52, 330, 28), fontOfSize(18, QFont::DemiBold), Qt::AlignLeft | Qt::AlignVCenter,
                  getColor(30, 31, 38, 1));
    m_selectFileLabel = makeLabel(m_subDetailView, QRect(380, 52, 400, 28), fontOfSize(13),
                                  Qt::AlignRight | Qt::AlignVCenter, getColor(72, 73, 82, 1));
    // Not shown: its face is the one the highlighted size of the total text is written in.
    m_normalLable = makeLabel(m_subDetailView, QRect(0, 0, 10, 10), fontOfSize(20, QFont::DemiBold), Qt::AlignLeft,
                              getColor(68, 68, 68, 1));
    m_normalLable->hide();

    m_socialOutlineView = new SocialOutlineView(m_subDetailView);
    m_socialOutlineView->setGeometry(0, kOutlineTop, m_subDetailView->width(), m_subDetailView->height() - kOutlineTop);
    m_socialOutlineView->setFrameShape(QFrame::NoFrame);
    m_socialOutlineView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_socialOutlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_socialOutlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_socialOutlineView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows may differ in height, so the view has to ask for each row's own height instead of
    // reusing the first one's.
    m_socialOutlineView->setUniformRowHeights(false);
    m_socialOutlineView->setExpandsOnDoubleClick(true);
    m_socialOutlineView->setRowNum(-1);

    m_outlineModel = new JunkOutlineModel(*m_services.files, m_socialOutlineView);
    // The model comes before the header set-up, because a header has sections to move and resize
    // only once the model gives it columns. The header is fetched after installOn(), as later code
    // casts it to CustomHeaderCell.
    m_socialOutlineView->setModel(m_outlineModel);
    CustomHeaderCell::installOn(m_socialOutlineView);

    QHeaderView* header = m_socialOutlineView->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The check box comes first on screen, where the check-box cell draws and takes its clicks;
    // the tree's indentation stays with the name.
    header->moveSection(header->visualIndex(JunkOutlineModel::CheckBoxColumn), 0);
    // Resize modes and widths go by logical column, so moving the check box column on screen does
    // not change which column these calls reach.
    header->setSectionResizeMode(JunkOutlineModel::CheckBoxColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(JunkOutlineModel::NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(JunkOutlineModel::SizeColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(JunkOutlineModel::OpenColumn, QHeaderView::Fixed);
    header->resizeSection(JunkOutlineModel::CheckBoxColumn, kCheckBoxColumnWidth);
    header->resizeSection(JunkOutlineModel::SizeColumn, kSizeColumnWidth);
    header->resizeSection(JunkOutlineModel::OpenColumn, kOpenColumnWidth);
    // sectionClicked also reports the logical column, which is why the handler can compare it with
    // NameColumn and SizeColumn whatever the order on screen.
    QObject::connect(header, &QHeaderView::sectionClicked, m_socialOutlineView,
                     [this](int column) { outlineViewDidClickTableColumn(column); });

    m_checkBoxCell = new CheckButtonCell(m_socialOutlineView);
    m_checkBoxCell->setIsQQ(true);
    m_checkBoxCell->setDelegate(this);
    m_socialOutlineView->setItemDelegateForColumn(JunkOutlineModel::CheckBoxColumn, m_checkBoxCell);
    // Both name delegates are created now and detailButtonAction() picks one for each category.
    // The view does not take ownership of a delegate set for a column; they are deleted as its
    // children.
    m_originalJunkNameCell = new LagImageATextCell(m_socialOutlineView);
    m_applicationJunkNameCell = new QvApplicationJunkNameCell(m_socialOutlineView);
    m_socialOutlineView->setItemDelegateForColumn(JunkOutlineModel::NameColumn, m_originalJunkNameCell);
    m_socialOutlineView->setItemDelegateForColumn(JunkOutlineModel::OpenColumn,
                                                  new OpenButtonCell(m_socialOutlineView));

    // A click in any column records the row, but only the open column acts here. Check box clicks
    // arrive through m_checkBoxCell and clickButtonAction().
    QObject::connect(m_socialOutlineView, &QAbstractItemView::clicked, m_socialOutlineView,
                     [this](const QModelIndex& index) {
                         m_socialOutlineView->setRowNum(m_socialOutlineView->rowForIndex(index));
                         if (index.column() == JunkOutlineModel::OpenColumn)
                             openFinderButtonClicked(index);
                     });
    m_subDetailView->hide();
}

// The button is a plain child widget laid over the header, not part of a section, so it has to be
// positioned by hand. Call this after buildDetailScreen(), since it uses the outline's header
// without a check.
void CleanJunkerViewController::outlineViewTitleCheckBox()
{
    auto* button = new QToolButton(m_socialOutlineView->header());
    button->setAutoRaise(true);
    button->setText(QString());
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    // Assigned before setSelectAllImage(), which sets an icon only when the button exists. The
    // image chosen here is provisional: updateSelectionUI() replaces it when a category is opened.
    m_selectAllButton = button;
    setSelectAllImage(CheckBoxImage::forState(CheckBoxImage::State::All));
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { setAllSelectOrNoSelect(); });
    setupOutlineHeaderButton();
}

// Can be called repeatedly; detailButtonAction() does so each time a category opens, so the button
// follows the header's current height.
void CleanJunkerViewController::setupOutlineHeaderButton()
{
    if (!m_selectAllButton || !m_socialOutlineView)
        return;
    QHeaderView* header = m_socialOutlineView->header();
    if (!header) {
        m_selectAllButton->setGeometry(19, -8, 16, 16);
        return;
    }
    // Changing the parent hides a widget in Qt, hence the show() further down.
    if (m_selectAllButton->parentWidget() != header)
        m_selectAllButton->setParent(header);
    // A header that has no height yet falls back to the constant. The button is centred
    // vertically: a height of 28 gives (28 - 16) * 0.5 = 6 as its top.
    const int height = header->height() > 0 ? header->height() : CustomHeaderCell::kHeaderHeight;
    m_selectAllButton->setGeometry(19, int((height - 16) * 0.5), 16, 16);
    m_selectAllButton->show();
    m_selectAllButton->raise();
}

void CleanJunkerViewController::setSelectAllImage(const QString& name)
{
    // Kept even when there is no button, so selectAllImageName() still answers with the latest
    // choice.
    m_selectAllImageName = name;
    if (m_selectAllButton)
        m_selectAllButton->setIcon(QIcon(imageNamed(name)));
}

// The tag is the category's index in m_allTypeArr; one without both a tree and a row is ignored.
// The node and the application-junk flag are set first because the delegate, the sort and the
// labels below depend on them.
void CleanJunkerViewController::detailButtonAction(qint32 tag)
{
    if (!m_isCanClick || tag < 0 || tag >= categoryCount())
        return;
    KwTreeNode* root = (*m_allTypeArr)[size_t(tag)].get();
    m_selectTreeNode = root;
    m_showingApplicationJunk = tag == JunkCategory::ApplicationJunk;
    showScreen(m_subDetailView);

    // The cast gives both branches of the conditional the same pointer type, the base class of the
    // application-junk delegate.
    m_socialOutlineView->setItemDelegateForColumn(
        JunkOutlineModel::NameColumn,
        m_showingApplicationJunk ? static_cast<LagImageATextCell*>(m_applicationJunkNameCell.data())
                                 : m_originalJunkNameCell.data());
    m_outlineModel->setCategory(root, m_showingApplicationJunk);
    // Folded before the sort: sortApplicationJunk() ends in reloadOutline(), which would unfold
    // again whatever it found open.
    m_socialOutlineView->collapseAll();
    m_socialOutlineView->setRowNum(-1);
    m_socialOutlineView->verticalScrollBar()->setValue(0);

    auto* header = qobject_cast<CustomHeaderCell*>(m_socialOutlineView->header());
    // Application junk opens sorted by size, largest first, whatever order was chosen on an
    // earlier visit. The other categories are not sorted here, and passing 1 for both columns
    // leaves neither marked as sorted.
    if (m_showingApplicationJunk) {
        m_applicationJunkSortKey = kNodeSizeKey;
        m_applicationJunkSortAscending = false;
        sortApplicationJunk();
    } else if (header) {
        header->setSortAscending(JunkOutlineModel::NameColumn, true, 1);
        header->setSortAscending(JunkOutlineModel::SizeColumn, true, 1);
    }
    setupOutlineHeaderButton();
    m_subDetailTitleLabel->setText(root->title());
    updateSelectionUI();
}

// The outline and m_selectTreeNode let go of the category together, so no handler acts on a tree
// that is no longer on screen. The overview is recomputed because lines may have been toggled on
// this screen.
void CleanJunkerViewController::backToDetailButtonAction()
{
    showScreen(m_detailView);
    m_selectTreeNode = nullptr;
    m_outlineModel->setCategory(nullptr, false);
    updateOverviewSelectionUI();
}

// The index alone identifies the line, so the cell is not needed.
void CleanJunkerViewController::clickButtonAction(CheckButtonCell* /*cell*/, const QModelIndex& index)
{
    outlineCheckboxClicked(index);
}

void CleanJunkerViewController::outlineCheckboxClicked(const QModelIndex& index)
{
    if (!m_isCanClick)
        return;
    // The node is taken from the index before the reload, after which the index may no longer be
    // valid. An index without a node changes nothing.
    KwTreeNode* node = m_outlineModel->nodeForIndex(index);
    if (!node)
        return;
    JunkSelection::toggleLine(node);
    reloadOutline();
    updateSelectionUI();
}

// Only reads the node, so unlike the check box handler it does not test m_isCanClick. Lines
// without a path have nothing to open and are ignored.
void CleanJunkerViewController::openFinderButtonClicked(const QModelIndex& index)
{
    const KwTreeNode* node = m_outlineModel->nodeForIndex(index);
    if (!node || !node->hasPath())
        return;
    const QString path = node->path();
    // When the status cannot be read, for instance because the item is gone, the path takes the
    // second branch and goes to selectFile().
    ItemStatus status;
    // The item itself decides: a link to a folder is revealed, not followed.
    if (m_services.files->itemStatus(path, &status, nullptr) && status.isDirectory())
        m_services.workspace->openFile(path);
    else
        m_services.workspace->selectFile(path);
}

// An empty category returns early, so its check box image stays as updateSelectionUI() set it.
void CleanJunkerViewController::setAllSelectOrNoSelect()
{
    if (!m_isCanClick || !m_selectTreeNode || m_selectTreeNode->detailChildren().empty())
        return;
    JunkSelection::toggleSelectAllOrNone(m_selectTreeNode);
    reloadOutline();
    updateSelectionUI();
}

// Recomputes the label and the select-all image from the tree on each call instead of adjusting
// earlier counts, so it has to run after every change of selection.
void CleanJunkerViewController::updateSelectionUI()
{
    if (!m_selectTreeNode)
        return;
    qint32 selected = 0;
    qint32 leaves = 0;
    quint64 selectedSize = 0;
    JunkSelection::collectSelectionStats(m_selectTreeNode, &selected, &selectedSize, &leaves);

    const QString selectedText = CommUti::longlongConvertVolSpace(qint64(selectedSize));
    // Application junk shows two sizes, the category's total and the selected part; the other
    // categories show the number of selected items and their size.
    if (m_showingApplicationJunk) {
        m_selectFileLabel->setText(
            fillIn(QStringLiteral("共 %@ · 已选 %@"),
                   {CommUti::longlongConvertVolSpace(m_selectTreeNode->nodeSize()), selectedText}));
    } else {
        m_selectFileLabel->setText(
            fillIn(QStringLiteral("已选择%d项，大小：%@"), {QString::number(selected), selectedText}));
    }

    // With 5 leaves, 5 selected gives state 1, 3 selected gives 2 and none gives 0. The test for
    // leaves keeps an empty category out of the first branch, where 0 == 0 would count as
    // everything selected.
    if (leaves > 0 && selected > 0) {
        m_aSelectAllState = selected == leaves ? 1 : 2;
        setSelectAllImage(CheckBoxImage::forCount(selected, leaves));
    } else {
        m_aSelectAllState = 0;
        setSelectAllImage(CheckBoxImage::forState(CheckBoxImage::State::None));
    }
}

// Sorts the tree itself, not a view of it, so the outline has to be reloaded afterwards. Key and
// direction come from the members, which callers set beforehand.
void CleanJunkerViewController::sortApplicationJunk()
{
    if (!m_selectTreeNode)
        return;
    const bool byTitle = m_applicationJunkSortKey == kTitleKey;
    JunkSelection::sortApplicationNode(m_selectTreeNode,
                                       byTitle ? JunkSelection::SortKey::Title : JunkSelection::SortKey::NodeSize,
                                       m_applicationJunkSortAscending);
    if (auto* header = qobject_cast<CustomHeaderCell*>(m_socialOutlineView->header())) {
        // The last argument is 0 for the sorted column and 1 for the other, so the indicator shows
        // on one column at a time.
        header->setSortAscending(JunkOutlineModel::NameColumn, m_applicationJunkSortAscending, byTitle ? 0 : 1);
        header->setSortAscending(JunkOutlineModel::SizeColumn, m_applicationJunkSortAscending, byTitle ? 1 : 0);
        header->viewport()->update();
    }
    reloadOutline();
}

// Clicking the sorted column reverses it; clicking the other switches the key. From the opening
// state, size descending, a click on Size gives size ascending, then Name gives title ascending,
// Name again title descending, and Size returns to size descending.
void CleanJunkerViewController::outlineViewDidClickTableColumn(int column)
{
    if (!m_showingApplicationJunk || !m_selectTreeNode || !m_isCanClick)
        return;
    QString key;
    if (column == JunkOutlineModel::NameColumn)
        key = kTitleKey;
    else if (column == JunkOutlineModel::SizeColumn)
        key = kNodeSizeKey;
    else
        return;
    if (key == m_applicationJunkSortKey) {
        m_applicationJunkSortAscending = !m_applicationJunkSortAscending;
    } else {
        m_applicationJunkSortKey = key;
        // A newly chosen key starts in its own default direction: titles ascending, sizes
        // descending.
        m_applicationJunkSortAscending = key == kTitleKey;
    }
    sortApplicationJunk();
}

void CleanJunkerViewController::reloadOutline()
{
    // A reload folds every line; the lines that were unfolded are unfolded again, parents first.
    std::vector<const KwTreeNode*> unfolded;
    // A std::function, because the lambda has to call itself. It goes down only into unfolded
    // lines, so one left open beneath a folded parent is not remembered.
    std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        const int rows = m_outlineModel->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            // Column 0 is used because QTreeView keeps the unfolded state with a row's first
            // column.
            const QModelIndex index = m_outlineModel->index(row, 0, parent);
            if (m_socialOutlineView->isExpanded(index)) {
                unfolded.push_back(m_outlineModel->nodeForIndex(index));
                collect(index);
            }
        }
    };
    collect(QModelIndex());
    const int scrolled = m_socialOutlineView->verticalScrollBar()->value();

    m_outlineModel->reload();
    // Nodes were remembered instead of indexes because indexes do not outlast a model reload. This
    // relies on the nodes staying alive and in place in memory; one the model no longer finds is
    // skipped.
    for (const KwTreeNode* node : unfolded) {
        const QModelIndex index = m_outlineModel->indexForNode(node);
        if (index.isValid())
            m_socialOutlineView->expand(index);
    }
    // Restored after the unfolding: a scroll bar clamps its value to the current range, and a
    // folded outline is shorter, so setting it earlier could lose the place.
    m_socialOutlineView->verticalScrollBar()->setValue(scrolled);
}
