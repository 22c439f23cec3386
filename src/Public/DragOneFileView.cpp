/*
 * Accepts one dropped folder and passes its path to the delegate, or reports a click to it. The
 * base class asks acceptsNames while something is dragged in and takeNames once it is dropped; the
 * folder panel is separate and simply returns a path.
 */
#include "Public/DragOneFileView.h"

#include "Public/TemplateImage.h"
#include "Public/DragOneFileViewDelegate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

DragOneFileView::DragOneFileView(QWidget* parent) : FileDropView(parent)
{
    // A folder picture and the hint, laid out for the screens' 400 × 260 drop area.
    auto* folderImage = new QLabel(this);
    folderImage->setPixmap(imageNamed(QStringLiteral("Folder")).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    folderImage->setGeometry(140, 40, 120, 120);
    folderImage->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(QStringLiteral("拖入文件夹，或点击“添加”选择文件夹"), this);
    hint->setGeometry(0, 180, 400, 30);
    hint->setAlignment(Qt::AlignCenter);
}

// Tests only that URLs are present. Whether the first one is a folder is decided at the drop, so a
// plain file is let in and then refused.
bool DragOneFileView::acceptsNames(const QMimeData* data) const { return data->hasUrls(); }

FileDropView::NameDrop DragOneFileView::takeNames(const QMimeData* data)
{
    if (!data->hasUrls())
        return NameDrop::NoNames;
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts: a file followed by a folder is refused.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return NameDrop::Refused;
    const QString path = urls.first().toLocalFile();
    // A link to a folder passes, as isDir follows symbolic links.
    if (!QFileInfo(path).isDir())
        return NameDrop::Refused;
    viewDragAction(path);
    return NameDrop::Taken;
}

void DragOneFileView::viewDragAction(const QString& path)
{
    if (m_delegate)
        m_delegate->viewDragAction(path);
}

void DragOneFileView::clicked()
{
    if (m_delegate)
        m_delegate->selectFileButtonAction();
}

QString DragOneFileView::chooseFolder(QWidget* parent, const QString& startFolder)
{
    QFileDialog panel(parent ? parent->window() : nullptr, QStringLiteral("选择搜索路径"));
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setFileMode(QFileDialog::Directory);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
    panel.setDirectory(startFolder);
    panel.setWindowModality(Qt::WindowModal);
    // exec blocks until the panel closes; cancelling gives a null string.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().first();
}
