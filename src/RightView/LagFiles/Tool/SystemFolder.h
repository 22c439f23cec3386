#pragma once

#include <QString>
#include <QStringList>

// Which paths are system paths, whose rows in the large-file tree get no check box and which no
// selection or deletion ever takes. The table is the resource "SystemFile.plist": a dictionary whose
// keys are "0", "1", ... up to the entry count less one, each value a full path. The user's home
// folder and its own system folders (KwHomeSystemFolders, the ones the guarded deleter never
// removes whole) are system paths too, wherever the home lies.
//
// Both the table's paths and the path asked about are compared in their standard form (repeated
// and trailing "/", "." and ".." folded), as whole texts: however a path was formed, "/usr" matches
// "/usr" and "//usr/", never "/usr/lib" unless that is listed itself.
class SystemFolder
{
public:
    SystemFolder() = delete;

    // Whether the path is a system path itself.
    static bool isSystemFileWithFilePath(const QString& path);
    // Whether the path is a system path or a folder that holds one.
    static bool holdsSystemPath(const QString& path);

    // The table, standardized, in its key order (read once per resources folder), then the home
    // folder and its own system folders.
    static QStringList systemPaths();
    // The standard form both sides are compared in.
    static QString standardForm(const QString& path);
};
