/*
 * Resolves a path to its icon through a cache that lasts as long as the process and drops nothing,
 * so later calls for a path return the icon its first call found.
 */
#include "RightView/Uninstall/UninstallIcon.h"

#include "Public/TemplateImage.h"
#include "Platform/PathNames.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>

QIcon UninstallIcon::forPath(const QString& path)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(path);
    if (found != icons.cend())
        return *found;
    QIcon icon;
    if (PathNames::extension(path).compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) {
        icon = QIcon(imageNamed(QStringLiteral("icon_app@2x")));
    } else {
        static QFileIconProvider provider;
        icon = provider.icon(QFileInfo(path));
        // An icon without sizes would draw as nothing, so a named image takes its place.
        if (icon.availableSizes().isEmpty())
            icon = QIcon(imageNamed(QFileInfo(path).isDir() ? QStringLiteral("Folder") : QStringLiteral("MultipleDocuments")));
    }
    icons.insert(path, icon);
    return icon;
}
