#include "Public/ListRowStyle.h"

#include "Public/Colors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>

namespace {

// The application's style without the focus frame it draws over the current item (a tinted box
// derived from the highlight colour).
class NoItemFocusFrameStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// One style for every list, owned by the application so it outlives the lists.
QStyle* noItemFocusFrameStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new NoItemFocusFrameStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QColor ListRowStyle::rowColor() { return getColor(254, 253, 255, 1); }

void ListRowStyle::switchOffSelectionHighlight(QAbstractItemView* view)
{
    view->setStyle(noItemFocusFrameStyle());
    QPalette palette = view->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, Qt::transparent);
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    view->setPalette(palette);
}

void ListRowStyle::fillRow(QPainter* painter, const QRect& rowRect, bool highlighted, const QColor& highlightColor)
{
    painter->fillRect(rowRect, highlighted ? highlightColor : rowColor());
}
