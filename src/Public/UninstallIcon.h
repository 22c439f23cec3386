#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The icons the lists show for the paths they hold: the one cache of the program's file icons.
// Main thread only.
class UninstallIcon
{
public:
    UninstallIcon() = delete;

    // The application image for an application bundle, else the desktop's icon for the file or
    // folder (the uninstaller's, the startup items' and the browsers' lists). Made once per path.
    static QIcon forPath(const QString& path);

    // The desktop's icon for the file or folder at path (32 × 32); a null pixmap for an empty path.
    // A missing item gets the icon of a file of its suffix. Kept by the kind of item (folder or
    // file, and its suffix), never by path, so that a tree of hundreds of thousands of files shares
    // a handful of icons (the junk outline, the shredder's list).
    static QPixmap fileIcon(const QString& path);

    // The desktop's icon for a file of the type its name tells (by the name alone, as the type
    // database matches names), or the folder icon for a folder (the duplicate and large-file
    // lists). Kept by type, so a list of many files shares a few icons.
    static QIcon forName(const QString& name, bool isFolder);
    // The desktop's folder icon.
    static QIcon folderIcon();
    // The generic application icon (an application bundle's, a group of bundles').
    static QIcon applicationIcon();
};
