/*
 * Reduces dragged data to the paths of its local files and hands them to the delegate as one
 * batch; the acceptance test and the drop use the same filter, so a drag of web links alone is
 * turned down by both.
 */
#include "RightView/FileErase/DragView.h"

#include "RightView/FileErase/DragViewDelegate.h"

#include <QMimeData>
#include <QUrl>

namespace {

QStringList localPaths(const QMimeData* data)
{
    // Mixed data keeps its local part: two files and one web link give two paths.
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

DragView::DragView(QWidget* parent) : FileDropView(parent) {}

bool DragView::acceptsNames(const QMimeData* data) const { return !localPaths(data).isEmpty(); }

FileDropView::NameDrop DragView::takeNames(const QMimeData* data)
{
    const QStringList paths = localPaths(data);
    if (paths.isEmpty())
        return NameDrop::NoNames;
    viewDragAction(paths);
    return NameDrop::Taken;
}

void DragView::viewDragAction(const QStringList& paths)
{
    if (m_delegate)
        m_delegate->viewDragAction(paths);
}

void DragView::clicked()
{
    if (m_delegate)
        m_delegate->selectFileButtonAction();
}
