/*
 * Replaces a table's or tree's header with a flat, self-painted one. Installing copies the old
 * header's settings and saved state to the new one; painting then combines the model's titles with
 * a sort state kept per column. The static drawing rules compute rectangles, triangle points and
 * colours from plain numbers, and paintSection applies them.
 */
#include "Public/CustomHeaderCell.h"

#include "Public/Colors.h"
#include "Public/ListRowStyle.h"

#include <QPainter>
#include <QTableView>
#include <QTreeView>

CustomHeaderCell::CustomHeaderCell(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Titles are light 12-point black. The sizes are in pixels: the layouts' point sizes are
    // meant for a 1:1 user space, whatever the screen's font resolution.
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Light);
    setFont(titleFont);
}

void CustomHeaderCell::installOn(QTableView* view)
{
    QHeaderView* old = view->horizontalHeader();
    if (qobject_cast<CustomHeaderCell*>(old))
        return;
    // The view deletes its old header when the new one is set, so everything is read first.
    auto* header = new CustomHeaderCell(view);
    const QByteArray state = old->saveState();
    header->takeSettingsFrom(old);
    view->setHorizontalHeader(header);
    // The state is restored only now because the view hands its model to the header when it takes
    // it, and without a model the header has no sections to size or order.
    header->restoreState(state);
}

void CustomHeaderCell::installOn(QTreeView* view)
{
    QHeaderView* old = view->header();
    if (qobject_cast<CustomHeaderCell*>(old))
        return;
    auto* header = new CustomHeaderCell(view);
    const QByteArray state = old->saveState();
    header->takeSettingsFrom(old);
    view->setHeader(header);
    header->restoreState(state);
}

void CustomHeaderCell::takeSettingsFrom(const QHeaderView* old)
{
    setSectionsMovable(old->sectionsMovable());
    setSectionsClickable(old->sectionsClickable());
    setHighlightSections(old->highlightSections());
    setStretchLastSection(old->stretchLastSection());
    setSortIndicatorShown(old->isSortIndicatorShown());
}

void CustomHeaderCell::setSortAscending(int logicalIndex, bool ascending, qint64 priority)
{
    // The key is the logical index, so a column keeps its sort state when the user drags it
    // elsewhere. A second call for the same column replaces the first.
    m_sortStates.insert(logicalIndex, SortState{ascending, priority});
    updateSection(logicalIndex);
}

CustomHeaderCell::SortState CustomHeaderCell::sortState(int logicalIndex) const
{
    return m_sortStates.value(logicalIndex, SortState{});
}

bool CustomHeaderCell::isSortAscending(int logicalIndex) const { return sortState(logicalIndex).ascending; }

qint64 CustomHeaderCell::sortPriority(int logicalIndex) const { return sortState(logicalIndex).priority; }

// Both limits are exclusive: widths of 45 and 400 get no separator, 46 and 399 do.
bool CustomHeaderCell::drawsSeparator(double sectionWidth) { return sectionWidth > 45 && sectionWidth < 400; }

QRectF CustomHeaderCell::titleRect(const QRectF& sectionFrame, qint64 priority)
{
    // Only the position moves down, not the height: a frame at y 0, 100 wide and 26 high gives a
    // title from 6 to 32, which is 92 wide at priority 0. The part below the frame is cut off by
    // the clip in paintSection.
    QRectF title = sectionFrame.translated(0, 6);
    if (priority == 0)
        title.setWidth(title.width() - 8);
    return title;
}

QPolygonF CustomHeaderCell::sortIndicator(const QRectF& sectionFrame, bool ascending)
{
    // For a frame at 0, 0 of 100 by 26, x0 is 88 and the triangle ends at 96, 4 short of the edge.
    // Ascending gives (88, 16), (92, 9), (96, 16); descending gives (88, 10), (92, 17), (96, 10).
    const double x0 = sectionFrame.x() + sectionFrame.width() - 12;
    if (ascending) {
        const double y0 = sectionFrame.y() + sectionFrame.height() - 10;
        return QPolygonF({QPointF(x0, y0), QPointF(x0 + 4, y0 - 7), QPointF(x0 + 8, y0)});
    }
    const double y0 = sectionFrame.y() + 10;
    return QPolygonF({QPointF(x0, y0), QPointF(x0 + 4, y0 + 7), QPointF(x0 + 8, y0)});
}

QColor CustomHeaderCell::sortIndicatorColor(qint64 priority)
{
    return priority == 0 ? getColor(255, 255, 255, 1) : QColor(Qt::transparent);
}

QSize CustomHeaderCell::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(kHeaderHeight);
    return size;
}

// A section's separator lies 2 points left of its frame, inside the section before it. Each
// section therefore also draws the separator of the section that follows it, so that repainting
// one section alone (hover, press) does not wipe out its neighbour's separator.
void CustomHeaderCell::drawSeparatorOf(QPainter* painter, int logicalIndex) const
{
    // The width tested is that of the section owning the separator, not of the one being painted.
    const int width = sectionSize(logicalIndex);
    if (!drawsSeparator(width))
        return;
    const int x = sectionViewportPosition(logicalIndex) - 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(getColor(209, 209, 201, 1), 1));
    painter->drawLine(QPoint(x, 3), QPoint(x, height() - 3));
    painter->restore();
}

void CustomHeaderCell::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QRectF frame(rect);
    const SortState sort = sortState(logicalIndex);

    painter->fillRect(rect, ListRowStyle::rowColor());
    drawSeparatorOf(painter, logicalIndex);
    // The neighbour is looked up in visual order, since moved columns make logical order differ
    // from what is on screen. The last section has no neighbour.
    const int next = visualIndex(logicalIndex) + 1;
    if (next < count()) {
        const int nextLogical = this->logicalIndex(next);
        if (!isSectionHidden(nextLogical))
            drawSeparatorOf(painter, nextLogical);
    }

    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const QRectF titleArea = titleRect(frame, sort.priority);
    painter->save();
    // Without the clip, wrapped or lowered text would run out of the section.
    painter->setClipRect(titleArea.intersected(frame));
    painter->setFont(font());
    painter->setPen(getColor(0, 0, 0, 1));
    painter->drawText(titleArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    painter->restore();

    const QColor indicator = sortIndicatorColor(sort.priority);
    // Priorities other than 0 give a colour with alpha 0, so the triangle is skipped altogether.
    if (indicator.alpha() > 0) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(indicator);
        painter->drawPolygon(sortIndicator(frame, sort.ascending));
        painter->restore();
    }
}
