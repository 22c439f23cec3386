#pragma once

#include <QColor>

class QAbstractItemView;
class QPainter;
class QRect;

// The look the shared lists have in common: the platform's own selection highlight is switched
// off, every row is painted near-white before its cells draw, and the one row the owner chose is
// painted in a highlight colour instead.
class ListRowStyle
{
public:
    ListRowStyle() = delete;

    // The fill of every row that is not highlighted: (254, 253, 255).
    static QColor rowColor();

    // Selected items draw like any other: the highlight brush becomes transparent, selected text
    // keeps the normal text colour and the current item gets no focus frame, whatever delegate
    // the owner installs for its cells. Keyboard navigation still works; it just shows nothing.
    static void switchOffSelectionHighlight(QAbstractItemView* view);

    // Fills one row's rectangle before its cells draw over it.
    static void fillRow(QPainter* painter, const QRect& rowRect, bool highlighted, const QColor& highlightColor);
};
