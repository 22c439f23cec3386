#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class QFontMetrics;

// The name column of the duplicate result: a copy's row shows its path, and a path too long for
// the cell gives up the part that every copy of its group shares, so the part where the copies
// differ stays visible (the whole path is in the row's tool tip). Group rows are drawn as usual.
class DuplicatePathCell : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text shown for path, one of the copies of a group, in width: the path itself when it
    // fits; else the folders all copies share lose their middle ahead of the rest, which stays
    // whole; and when even the rest is too wide, the rest loses its middle, keeping where it
    // begins to differ and its name.
    static QString shownPath(const QString& path, const QStringList& copies, const QFontMetrics& metrics, int width);
};
