#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// An icon-and-title column of the shared lists: a 32 × 32 icon at the cell's left in a 35-point slice,
// and the row's text, centred vertically, in the rest. The row's icon is its Qt::DecorationRole (a
// QPixmap, QImage or QIcon), drawn into 32 × 32 whatever its size; without one the text takes the
// whole cell. The text is Qt::DisplayRole in the cell's font and text colour (Qt::FontRole,
// Qt::ForegroundRole); a Qt::BackgroundRole brush fills the cell first.
class ImageAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ImageAndTextCell(QObject* parent = nullptr);

    // The row's icon from its Qt::DecorationRole; a null pixmap when it has none. A QIcon gives its
    // largest pixmap, so scaling down stays sharp.
    static QPixmap imageForIndex(const QModelIndex& index);
    // The icon's place in a cell: at the cell's left, 32 × 32, centred vertically (rounded down).
    static QRectF iconRect(const QRectF& cell);
    // Where the text goes: the cell less the 35-point icon slice when there is an icon.
    static QRectF textFrame(const QRectF& cell, bool hasImage);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The text's size, 3 wider, and wider again by the icon's width when there is one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Editing happens beside the icon: the cell less the icon's width + 3 from its left.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
