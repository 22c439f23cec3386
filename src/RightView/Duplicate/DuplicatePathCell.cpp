/*
 * Draws the name column so that long paths of one group remain distinguishable. paint() gathers
 * the paths of all rows in the group, and shownPath() shortens the row's path to the room the
 * style leaves for text. Rows without a parent index take the standard drawing path.
 */
#include "RightView/Duplicate/DuplicatePathCell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

qsizetype sharedLength(const QString& one, const QString& other)
{
    const qsizetype size = std::min(one.size(), other.size());
    qsizetype i = 0;
    while (i < size && one.at(i) == other.at(i))
        ++i;
    return i;
}

} // namespace

// With copies "/a/bc/f" and "/a/bd/f" the common start is "/a/b", 4 characters; cutting back to
// the last "/" gives 3, so "bc/f" is the part to keep.
QString DuplicatePathCell::shownPath(const QString& path, const QStringList& copies, const QFontMetrics& metrics,
                                     int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // The folders every copy shares: up to the last "/" of the part they all begin with.
    qsizetype shared = path.size();
    for (const QString& copy : copies) {
        if (copy != path)
            shared = std::min(shared, sharedLength(path, copy));
    }
    // The check for 0 matters because lastIndexOf() reads a start of -1 as the last character and
    // would search the whole path.
    shared = shared > 0 ? path.lastIndexOf(QLatin1Char('/'), shared - 1) + 1 : 0;
    const QString own = path.mid(shared);
    const QString ellipsis(QChar(0x2026));
    const int ownWidth = metrics.horizontalAdvance(own);
    if (shared > 0 && ownWidth + metrics.horizontalAdvance(ellipsis) <= width) {
        const QString folders = metrics.elidedText(path.left(shared), Qt::ElideMiddle, width - ownWidth);
        // Eliding may return nothing in very little room; the ellipsis then still marks the
        // dropped folders.
        return (folders.isEmpty() ? ellipsis : folders) + own;
    }
    const int rest = width - (shared > 0 ? metrics.horizontalAdvance(ellipsis) : 0);
    return (shared > 0 ? ellipsis : QString()) + metrics.elidedText(own, Qt::ElideMiddle, std::max(rest, 0));
}

void DuplicatePathCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QModelIndex group = index.parent();
    if (!group.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStringList copies;
    for (int row = 0; row < index.model()->rowCount(group); ++row)
        copies.append(index.model()->index(row, index.column(), group).data().toString());
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The room the style gives the text, less its margins on both sides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).width() - 2 * margin;
    item.text = shownPath(item.text, copies, item.fontMetrics, room);
    // Drawn through the style directly, since the base paint() would run initStyleOption() again
    // and bring the full path back.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}
