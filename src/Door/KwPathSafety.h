#pragma once

#include <QString>
#include <QStringList>

class MountedVolumes;

// Path tests shared by the guarded deleter's safety rules and its administrator removal of trash
// items. Paths are compared as plain, case-sensitive strings after standardization.

// The path with every symbolic link resolved and folded (PathStandardizer::folded): the longest
// existing leading part is resolved with realpath and the rest appended, so a path that does not
// exist (yet) still resolves through the folders that do.
QString KwResolvePath(const QString& path);

// The folder part of a standardized path ("/" for "/x", "." for a bare name).
QString KwParentPath(const QString& standardizedPath);

// YES when path equals root or begins with root followed by "/".
bool KwPathIsInsideRoot(const QString& path, const QString& root);

// The trash folders, as built (not standardized, not checked for existence): the home folder's
// ".Trash", its "Library/Mobile Documents/.Trash", then ".Trashes/<real uid>" of every volume of
// mounts whose path begins with "/Volumes" (the volumes whose trash the junk scan lists). Cheap
// enough to ask per deleted item: the mount list is kept until the system reports a change.
QStringList KwTrashRoots(const QString& home, MountedVolumes& mounts);
// The same for volumes already listed.
QStringList KwTrashRoots(const QString& home, const QStringList& volumePaths);

// YES when both paths lie strictly inside one of the roots, each root in the rules' standard form
// (PathStandardizer). A root reached through a symbolic link (its standardized and resolved forms
// differ) is skipped; the root itself is no trash item.
bool KwIsTrashItem(const QString& standardizedPath, const QString& resolvedPath, const QStringList& roots);

// The home folder and the system's own folders in it ("Library"), in that order: none is ever
// removed whole, whoever asks and however (what lies inside them is judged on its own). The
// large-file finder shows them without a box for the same reason.
QStringList KwHomeSystemFolders(const QString& home);

// The bundle extensions the rules protect, in lower case: "app", "framework", "bundle", "appex",
// "plugin", "xpc".
const QStringList& KwProtectedBundleExtensions();

// YES when a component of the path has a bundle extension (KwProtectedBundleExtensions), compared
// in lower case.
bool KwPathContainsProtectedBundle(const QString& path);
