/*
 * Leaves the view unpainted and offers drawString as a static helper that works on the caller's
 * painter with one shared font and colour.
 */
#include "LeftView/WindowTitleBarView.h"

#include "Public/Colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

struct TitleAttributes {
    QFont font;
    QColor color;
};

// Built once and kept, like the text attributes they stand for.
const TitleAttributes& titleAttributes()
{
    static const TitleAttributes attributes = [] {
        QFont font(QStringLiteral("Helvetica"));
        font.setWeight(QFont::Light);
        font.setPixelSize(13);
        return TitleAttributes{font, getColor(153, 153, 153, 1)};
    }();
    return attributes;
}

} // namespace

WindowTitleBarView::WindowTitleBarView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void WindowTitleBarView::paintEvent(QPaintEvent*) {}

void WindowTitleBarView::drawString(QPainter& painter, const QString& string, const QRectF& rect)
{
    // Only the position of rect counts: one at (0, 10) gives a target at (240, 8), still 700 by
    // 17.
    const TitleAttributes& attributes = titleAttributes();
    // The view's coordinates grow downwards, so "up" is a smaller y.
    const QRectF target(rect.x() + 240, rect.y() - 2, 700, 17);
    // Shortened first, because a single-line drawText would not add an ellipsis.
    const QString shown = QFontMetricsF(attributes.font).elidedText(string, Qt::ElideRight, target.width());
    // The caller gets its own font and pen back.
    painter.save();
    painter.setFont(attributes.font);
    painter.setPen(attributes.color);
    painter.drawText(target, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}
