/*
 * Offers an area that takes a folder by drop and reports a click. A drag is tested loosely by its
 * formats when it enters; the strict test, for an existing local folder, comes at the drop. Folder
 * paths and clicks go to the delegate, and without one they have no effect. chooseFolder is a
 * separate modal dialog that uses none of the view's state.
 */
#include "RightView/Duplicate/DragOneFileView.h"

#include "Platform/Log.h"
#include "Public/TemplateImage.h"
#include "RightView/Duplicate/DragOneFileViewDelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

const QString tiffType = QStringLiteral("image/tiff");

} // namespace

DragOneFileView::DragOneFileView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    // A folder picture and the hint, laid out for the screens' 400 × 260 drop area.
    auto* folderImage = new QLabel(this);
    folderImage->setPixmap(imageNamed(QStringLiteral("Folder")).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Centred across the 400 width: (400 − 120) / 2 = 140.
    folderImage->setGeometry(140, 40, 120, 120);
    folderImage->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(QStringLiteral("拖入文件夹，或点击“添加”选择文件夹"), this);
    hint->setGeometry(0, 180, 400, 30);
    hint->setAlignment(Qt::AlignCenter);
}

bool DragOneFileView::acceptsDrag(const QMimeData* data)
{
    // Looks at formats only, so a dragged plain file passes here and is turned away at the drop.
    return data && (data->hasFormat(tiffType) || data->hasUrls());
}

bool DragOneFileView::performDragOperation(const QMimeData* data)
{
    // Image data is tested ahead of URLs: a drop that carries both ends in this branch and passes
    // no path on.
    if (data && data->hasFormat(tiffType)) {
        if (data->data(tiffType).isEmpty()) {
            writeLog(QStringLiteral("Error: MyNSView performDragOperation zPasteboardData == nil"));
            return false;
        }
        update();
        return true;
    }
    if (data && data->hasUrls()) {
        // Only the first URL counts; further folders in the same drop are ignored.
        const QList<QUrl> urls = data->urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return false;
        const QString path = urls.first().toLocalFile();
        // isDir follows symbolic links, so a link to a folder is taken too.
        if (!QFileInfo(path).isDir())
            return false;
        viewDragAction(path);
        return true;
    }
    writeLog(QStringLiteral("Error MyNSView performDragOperation"));
    return false;
}

void DragOneFileView::viewDragAction(const QString& path)
{
    if (m_delegate)
        m_delegate->viewDragAction(path);
}

void DragOneFileView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        // Plain accept keeps the copy action just set; acceptProposedAction would put the source's
        // proposal back.
        event->accept();
    } else {
        event->ignore();
    }
}

void DragOneFileView::dropEvent(QDropEvent* event)
{
    if (performDragOperation(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

void DragOneFileView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged out of the view and released elsewhere does not count as a click.
    if (m_delegate && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_delegate->selectFileButtonAction();
}

QString DragOneFileView::chooseFolder(QWidget* parent, const QString& startFolder)
{
    QFileDialog panel(parent ? parent->window() : nullptr, QStringLiteral("选择搜索路径"));
    // Qt wants this option set before the dialog's other properties.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setFileMode(QFileDialog::Directory);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
    panel.setDirectory(startFolder);
    panel.setWindowModality(Qt::WindowModal);
    // An empty string tells the caller that nothing was chosen.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().first();
}
