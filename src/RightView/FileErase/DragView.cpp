#include "RightView/FileErase/DragView.h"

#include "Platform/Log.h"
#include "RightView/FileErase/DragViewDelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

const QString tiffType = QStringLiteral("image/tiff");

QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

DragView::DragView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

bool DragView::acceptsDrag(const QMimeData* data)
{
    return data && (data->hasFormat(tiffType) || !localPaths(data).isEmpty());
}

bool DragView::performDragOperation(const QMimeData* data)
{
    if (data && data->hasFormat(tiffType)) {
        if (data->data(tiffType).isEmpty()) {
            writeLog(QStringLiteral("Error: MyNSView performDragOperation zPasteboardData == nil"));
            return false;
        }
        update();
        return true;
    }
    const QStringList paths = data ? localPaths(data) : QStringList();
    if (!paths.isEmpty()) {
        viewDragAction(paths);
        return true;
    }
    writeLog(QStringLiteral("Error MyNSView performDragOperation"));
    return false;
}

void DragView::viewDragAction(const QStringList& paths)
{
    if (m_delegate)
        m_delegate->viewDragAction(paths);
}

void DragView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragView::dropEvent(QDropEvent* event)
{
    if (performDragOperation(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

void DragView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_delegate && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_delegate->selectFileButtonAction();
}
