/*
 * Serves an icon request in stages: a workspace icon goes straight to UninstallIcon, an empty
 * request ends as a null pixmap, and a named image comes from a shared cache that is filled on the
 * first miss. For system images a shipped picture wins over the desktop style's icon.
 */
#include "RightView/CleanJunker/JunkNodeImage.h"

#include "Public/TemplateImage.h"
#include "Public/UninstallIcon.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

constexpr int standardImageSide = 32;

// Images already made, by kind and name. The main thread alone makes and reads images, so the
// cache needs no lock.
QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> images;
    return images;
}

// The desktop style's stand-in for a named system image the application does not ship.
QPixmap standardImage(const QString& name)
{
    // Each path that reaches the lookup below has set this; an unmatched name returns before it.
    QStyle::StandardPixmap which;
    if (name == QLatin1String("Folder"))
        which = QStyle::SP_DirIcon;
    else if (name == QLatin1String("Caution"))
        which = QStyle::SP_MessageBoxWarning;
    else if (name == QLatin1String("MultipleDocuments"))
        which = QStyle::SP_FileIcon;
    else
        return QPixmap();
    return QApplication::style()->standardIcon(which).pixmap(standardImageSide, standardImageSide);
}

QPixmap makeImage(const KwTreeNode::Image& image)
{
    switch (image.kind) {
    case KwTreeNode::Image::Kind::Resource: {
        QString name = image.name;
        if (name.endsWith(QLatin1String(".png")))
            name.chop(4);
        return imageNamed(name);
    }
    case KwTreeNode::Image::Kind::SystemImage: {
        const QPixmap shipped = imageNamed(image.name);
        return shipped.isNull() ? standardImage(image.name) : shipped;
    }
    // pixmapFor answers both of these before it calls here.
    case KwTreeNode::Image::Kind::WorkspaceIcon:
    case KwTreeNode::Image::Kind::None:
        break;
    }
    return QPixmap();
}

} // namespace

QPixmap JunkNodeImage::pixmapFor(const KwTreeNode::Image& image)
{
    if (image.kind == KwTreeNode::Image::Kind::WorkspaceIcon)
        return UninstallIcon::fileIcon(image.name);
    if (image.kind == KwTreeNode::Image::Kind::None || image.name.isEmpty())
        return QPixmap();
    // The prefix keeps the kinds apart: "s:Folder" may hold a style icon, while "r:Folder" has no
    // such fallback.
    const QString key = (image.kind == KwTreeNode::Image::Kind::Resource ? QStringLiteral("r:") : QStringLiteral("s:"))
        + image.name;
    auto found = cache().constFind(key);
    if (found != cache().constEnd())
        return *found;
    const QPixmap made = makeImage(image);
    // A null result is stored too, so an unknown name is not looked up again at each repaint.
    cache().insert(key, made);
    return made;
}
