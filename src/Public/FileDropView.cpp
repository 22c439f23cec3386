/*
 * Handles drags, drops and clicks for a drop area and leaves the meaning of file names to its
 * subclass. A drag is first checked for a type the view takes; the drop then goes through
 * performDragOperation, whose answer decides whether the event is accepted.
 */
#include "Public/FileDropView.h"

#include "Platform/Log.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

const QString tiffType = QStringLiteral("image/tiff");

} // namespace

FileDropView::FileDropView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

bool FileDropView::acceptsDrag(const QMimeData* data) const
{
    return data && (data->hasFormat(tiffType) || acceptsNames(data));
}

bool FileDropView::performDragOperation(const QMimeData* data)
{
    // Image data is tested first, so a drop carrying both an image and names never reaches
    // takeNames.
    if (data && data->hasFormat(tiffType)) {
        if (data->data(tiffType).isEmpty()) {
            writeLog(QStringLiteral("Error: MyNSView performDragOperation zPasteboardData == nil"));
            return false;
        }
        update();
        return true;
    }
    // Null data is treated like a drop without names: it is logged and refused.
    switch (data ? takeNames(data) : NameDrop::NoNames) {
    case NameDrop::Taken:
        return true;
    case NameDrop::Refused:
        return false;
    case NameDrop::NoNames:
        break;
    }
    writeLog(QStringLiteral("Error MyNSView performDragOperation"));
    return false;
}

void FileDropView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileDropView::dropEvent(QDropEvent* event)
{
    if (performDragOperation(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

void FileDropView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // The position is checked because a widget still receives the release when the mouse was
    // pressed inside and dragged out.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked();
}
