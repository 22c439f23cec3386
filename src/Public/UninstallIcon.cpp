/*
 * Finds icons for paths and file names and keeps them in static hashes inside the functions. Each
 * cache has its own key: the full path, the folder flag with the suffix, or the MIME type name. A
 * lookup comes first, and only a miss asks the desktop or loads a named image. Entries are not
 * removed, so an answer stays the same until the program ends.
 */
#include "Public/UninstallIcon.h"

#include "Public/TemplateImage.h"
#include "Platform/PathNames.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {

constexpr int fileIconSide = 32;

} // namespace

QIcon UninstallIcon::forPath(const QString& path)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(path);
    if (found != icons.cend())
        return *found;
    QIcon icon;
    // Only the name decides here: "Foo.APP" gets the application icon without a look at the disk.
    if (PathNames::extension(path).compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) {
        icon = applicationIcon();
    } else {
        static QFileIconProvider provider;
        icon = provider.icon(QFileInfo(path));
        if (icon.availableSizes().isEmpty())
            icon = QIcon(imageNamed(QFileInfo(path).isDir() ? QStringLiteral("Folder") : QStringLiteral("MultipleDocuments")));
    }
    icons.insert(path, icon);
    return icon;
}

QPixmap UninstallIcon::fileIcon(const QString& path)
{
    if (path.isEmpty())
        return QPixmap();
    // Icons differ by the kind of item, not by the item: the first path of a kind stands for all.
    static QHash<QString, QPixmap> icons;
    const QFileInfo info(path);
    // The prefix keeps a folder and a file of the same suffix apart: a file "a.JPG" gives "f:jpg",
    // a folder of that name "d:jpg".
    const QString key = (info.isDir() ? QStringLiteral("d:") : QStringLiteral("f:")) + info.suffix().toLower();
    auto found = icons.constFind(key);
    if (found != icons.constEnd())
        return *found;
    static QFileIconProvider provider;
    QIcon icon = provider.icon(info);
    if (icon.isNull())
        icon = provider.icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    const QPixmap made = icon.pixmap(fileIconSide, fileIconSide);
    icons.insert(key, made);
    return made;
}

QIcon UninstallIcon::forName(const QString& name, bool isFolder)
{
    if (isFolder)
        return folderIcon();
    static QHash<QString, QIcon> icons;
    // MatchExtension goes by the name and reads no content, so the file need not exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    auto found = icons.constFind(type.name());
    if (found != icons.constEnd())
        return *found;
    // The type's own theme icon is preferred, then its generic one; the provider's plain file icon
    // is the last resort.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) {
        static const QFileIconProvider provider;
        icon = provider.icon(QFileIconProvider::File);
    }
    icons.insert(type.name(), icon);
    return icon;
}

QIcon UninstallIcon::folderIcon()
{
    static const QIcon folder = QFileIconProvider().icon(QFileIconProvider::Folder);
    return folder;
}

QIcon UninstallIcon::applicationIcon()
{
    static const QIcon application(imageNamed(QStringLiteral("icon_app@2x")));
    return application;
}
