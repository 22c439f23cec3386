/*
 * Lays out the navigation pane and keeps its selection. The first view() call builds the headers,
 * colours their labels, then makes ten items, each with a controller whose view is placed in the
 * pane. A click comes back through selectCellView, which rewrites the selected flag on each item,
 * redraws each cell and then tells the page registry to show the page. The items in m_cellObjs
 * hold the selection; the controllers read it through pointers to them.
 */
#include "LeftView/LeftViewCtl.h"

#include "LeftView/LeftCellItem.h"
#include "LeftView/LeftCellView.h"
#include "LeftView/LeftCellViewCtr.h"
#include "LeftView/LeftView.h"
#include "LeftView/ViewMan.h"
#include "Public/Colors.h"

#include <QLabel>

namespace {

struct CellEntry {
    const char* name;
    const char* icon;
};

// The ten cells in page-id order: groups of 4, 3 and 3.
const CellEntry kCells[] = {
    {"垃圾清理", "ic_junk"},
    {"进程管理", "ic_app"},
    {"软件卸载", "ic_uninstall"},
    {"浏览器清理", "ic_browser"},
    {"重复文件清理", "ic_duplicates"},
    {"大文件清理", "ic_large_file"},
    {"文件擦除", "ic_shredder"},
    {"启动项", "ic_login"},
    {"磁盘管理", "ic_disk"},
    {"快捷操作", "ic_switch"},
};

constexpr int kCellHeight = 36;
constexpr int kHeaderGap = 5; // from a group header's bottom edge to its first cell
constexpr int kCellGap = 2;   // between two cells of one group
constexpr int kCellInset = 10;

// The group headers' frames in the pane's layout.
constexpr int kHeaderHeight = 20;
// The tops depend on the cell sizes. The first group's cells start at 64 + 20 + 5 = 89 and the
// fourth ends at 203 + 36 = 239, 20 above the header at 259; the second group ends at 396, again
// 20 above 416. A change to a cell height or gap has to be carried into these frames.
const QRect kCleanupFrame(0, 64, LeftViewCtl::kPaneWidth, kHeaderHeight);
const QRect kToolsFrame(0, 259, LeftViewCtl::kPaneWidth, kHeaderHeight);
const QRect kPrivacyFrame(0, 416, LeftViewCtl::kPaneWidth, kHeaderHeight);

QWidget* makeHeader(QWidget* pane, const QRect& frame, const QString& title, QLabel** label)
{
    auto* header = new QWidget(pane);
    header->setGeometry(frame);
    *label = new QLabel(title, header);
    (*label)->setGeometry(24, 0, frame.width() - 24, frame.height());
    (*label)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = (*label)->font();
    font.setPixelSize(12);
    (*label)->setFont(font);
    return header;
}

} // namespace

LeftViewCtl::LeftViewCtl() = default;

LeftViewCtl::~LeftViewCtl()
{
    // The cells' views live inside the pane's view; take them down with the items that own
    // their controllers before the pane goes.
    m_cellObjs.clear();
    if (m_view && !m_view->parent())
        delete m_view.data();
}

LeftView* LeftViewCtl::view()
{
    if (!m_view) {
        loadView();
        awakeFromNib();
    }
    return m_view;
}

void LeftViewCtl::loadView()
{
    m_view = new LeftView;
    m_view->resize(kPaneWidth, kPaneHeight);
    m_cleanupView = makeHeader(m_view, kCleanupFrame, QStringLiteral("清理优化"), &m_cleanupLabel);
    m_viewTools = makeHeader(m_view, kToolsFrame, QStringLiteral("文件工具"), &m_toolLabel);
    m_privacyView = makeHeader(m_view, kPrivacyFrame, QStringLiteral("系统管理"), &m_privacyLabel);
}

void LeftViewCtl::awakeFromNib()
{
    // Must run before createCellView: it recolours each label it finds, and with the cells already
    // in place it would overwrite the selected cell's white title.
    styleSidebarLabelsInView(m_view);
    createCellView();
}

void LeftViewCtl::styleSidebarLabelsInView(QWidget* view)
{
    if (!view)
        return;
    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, getColor(38, 40, 54, 0.86));
        label->setPalette(palette);
        label->setAutoFillBackground(false);
    }
}

QRect LeftViewCtl::firstCellRectBelow(const QRect& header, const QRect& current)
{
    return QRect(current.x(), header.y() + header.height() + kHeaderGap, current.width(), kCellHeight);
}

void LeftViewCtl::createCellView()
{
    m_cellObjs.clear();
    m_cellObjs.reserve(10);

    const QRect header = m_cleanupView->geometry();
    // 200 - 2 * 10 = 180 wide, the same as the cell view's own layout width; the y of 0 is
    // replaced on the next line.
    QRect rect(header.x() + kCellInset, 0, header.width() - 2 * kCellInset, kCellHeight);
    rect = firstCellRectBelow(header, rect);

    for (int i = 0; i < 10; ++i) {
        auto item = std::make_unique<LeftCellItem>();
        item->cellName = QString::fromUtf8(kCells[i].name);
        item->cellIcon = QString::fromLatin1(kCells[i].icon);
        item->cellId = i;
        item->cellSelected = (i == 0);

        auto controller = std::make_unique<LeftCellViewCtr>();
        // The item lives on the heap, so this pointer stays valid when the unique_ptr moves into
        // the vector.
        controller->setItem(item.get());
        controller->setDelegate(this);
        controller->refreshCellView();
        LeftCellView* cellView = controller->view();
        cellView->setParent(m_view);
        cellView->setGeometry(rect);
        // setParent hides a widget, so it has to be shown again.
        cellView->show();
        rect = getNextRect(rect, i);

        item->cellCtl = std::move(controller);
        m_cellObjs.push_back(std::move(item));
    }
}

// Ids 3 and 6 end their groups. After id 3 at y 203 the next cell goes to 259 + 20 + 5 = 284,
// while after id 4 it goes to 284 + 36 + 2 = 322.
QRect LeftViewCtl::getNextRect(const QRect& current, int iID) const
{
    if (iID == 3 && m_viewTools)
        return firstCellRectBelow(m_viewTools->geometry(), current);
    if (iID == 6 && m_privacyView)
        return firstCellRectBelow(m_privacyView->geometry(), current);
    QRect next = current;
    next.moveTop(current.y() + kCellHeight + kCellGap);
    return next;
}

void LeftViewCtl::selectCellView(LeftCellItem* item)
{
    if (!item)
        return;
    const int clickedId = item->cellId;
    for (const std::unique_ptr<LeftCellItem>& cell : m_cellObjs) {
        cell->cellSelected = (cell->cellId == clickedId);
        if (cell->cellCtl)
            cell->cellCtl->refreshCellView();
    }
    ViewMan::returnViewMan()->showView(clickedId);
}

void LeftViewCtl::setSelectCellWithID(int cellId)
{
    // An id that no cell has leaves all cells unselected.
    for (const std::unique_ptr<LeftCellItem>& cell : m_cellObjs) {
        cell->cellSelected = (cell->cellId == cellId);
        if (cell->cellCtl)
            cell->cellCtl->refreshCellView();
    }
}
