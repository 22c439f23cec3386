/*
 * Draws each row's check image and reports a left press in the hit area to the delegate. A report
 * sets a counter shared by the whole process, and until a timer resets it through changeVlaue(),
 * presses in these columns are not reported.
 */
#include "Public/CheckButtonCell.h"

#include "Platform/Dispatch.h"
#include "Public/ImageAndTextCell.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The gate shared by every check-box column: 0 while a click may be reported. Main thread only.
int s_clickCounter = 0;

constexpr int kGateMs = 200;

} // namespace

CheckButtonCell::CheckButtonCell(QObject* parent) : QStyledItemDelegate(parent) {}

void CheckButtonCell::setIsQQ(bool isQQ)
{
    m_isQQ = isQQ;
}

void CheckButtonCell::changeVlaue()
{
    s_clickCounter = 0;
}

QRectF CheckButtonCell::imageRect(const QRectF& cell, bool isQQ)
{
    // A row 50 high at y 100 puts the image at y 117, within the hit area's 115 to 135.
    const float y = float(cell.y()) + (float(cell.height()) - 16.0f) * 0.5f;
    return QRectF(isQQ ? 19 : 23, y, 16, 16);
}

bool CheckButtonCell::isInHitArea(const QPointF& position, double rowTop)
{
    return position.x() >= 21 && position.x() < 41 && position.y() >= rowTop + 15 && position.y() < rowTop + 35;
}

void CheckButtonCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPixmap image = ImageAndTextCell::imageForIndex(index);
    if (image.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(imageRect(QRectF(option.rect), m_isQQ), image, QRectF(image.rect()));
    painter->restore();
}

bool CheckButtonCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    // Qt delivers the second press of a quick pair as a double click, so both types count; the
    // gate drops it if it comes too soon.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && isInHitArea(mouse->position(), option.rect.top())
            && s_clickCounter == 0) {
            // The owner usually reloads its rows in answer; the index may be gone afterwards.
            const QPersistentModelIndex clicked(index);
            // Closed before the delegate is called, so a press handled while it is still answering
            // is held back too.
            s_clickCounter = 1;
            dispatchAfter(kGateMs, [] { changeVlaue(); });
            if (m_delegate)
                m_delegate->clickButtonAction(this, index);
            // If the row is gone, the plain index is stale and must not reach the base class.
            if (!clicked.isValid())
                return false;
        }
    }
    // The press always goes on to the view's own handling.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
