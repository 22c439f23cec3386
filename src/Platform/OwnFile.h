#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The files the program keeps for itself (usage counters, user defaults, settings). Anyone who can
// write to the home folder can put something else at their paths, so they are read and written
// only as the regular files they should be:
// - a read opens the entry without following a symbolic link and without blocking (a named pipe
//   never stalls the caller), checks on the opened file that it is a regular file, and reads at
//   most maxBytes (a link to a device or an endless file is never read to its end);
// - a write puts a new file beside the entry and renames it over the entry, so the entry itself is
//   replaced: a link there is replaced by the new file and whatever it pointed to stays untouched,
//   and a reader never sees a partial file. The folder holding the file is not followed when it is
//   a link either, so a swapped folder cannot send the file elsewhere.
namespace OwnFile {

// The file's bytes; nothing when there is no regular file at path (a symbolic link, a named pipe,
// a device or a folder counts as none), it cannot be read, or it holds more than maxBytes.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes);

// Replaces the entry at path by a regular file holding bytes. The folder holding it must exist and
// must not be a symbolic link itself (a folder further up may be). A regular file
// that was there keeps its permission bits; a new one gets the usual ones for the process. Answers
// whether the new file is in place; on failure the entry is left as it was.
bool writeOwnFile(const QString& path, const QByteArray& bytes);

} // namespace OwnFile
