#pragma once

#include <QString>
#include <QStringList>

// Which paths are system paths, whose rows in the large-file tree get no check box and which no
// selection or deletion ever takes. The table is the resource "SystemFile.plist": a dictionary whose
// keys are "0", "1", ... up to the entry count less one, each value a full path. The user's home
// folder and its own system folders (KwHomeSystemFolders, the ones the guarded deleter never
// removes whole) are system paths too, wherever the home lies.
//
// A value, made once from the table's file and the home the program's edge gives (load) and held by
// each size tree the scan makes; it reads nothing after it is made, so trees made from different
// homes each answer by their own. An empty one (the default) holds no system path.
//
// Both the table's paths and the path asked about are compared in their standard form (repeated
// and trailing "/", "." and ".." folded), as whole texts: however a path was formed, "/usr" matches
// "/usr" and "//usr/", never "/usr/lib" unless that is listed itself.
class SystemFolder
{
public:
    SystemFolder() = default;

    // The table read from tableFile, standardized, in its key order, then the home folder and its
    // own system folders (none when home is no full path).
    static SystemFolder load(const QString& tableFile, const QString& home);

    // Whether the path is a system path itself.
    bool isSystemFileWithFilePath(const QString& path) const;
    // Whether the path is a system path or a folder that holds one.
    bool holdsSystemPath(const QString& path) const;

    const QStringList& systemPaths() const { return m_paths; }
    // The standard form both sides are compared in.
    static QString standardForm(const QString& path);

private:
    QStringList m_paths;
};
