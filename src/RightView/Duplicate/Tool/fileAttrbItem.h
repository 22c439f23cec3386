#pragma once

#include "Platform/ScanFileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <memory>

// One candidate file of a duplicate scan, or one member file of an application bundle. The two
// checksums are CRC-64 values despite their names; 0 means "not computed yet".
//
// The record also keeps what the walk saw of the entry (device, file number, mount, size and
// modification time): the hashing reads only that same file, and a removal goes ahead only while
// the file is still the one listed and unchanged.
class fileAttrbItem
{
public:
    QString filePathName; // the full path, as text
    QByteArray filePath;  // the full path, as the file system's bytes
    QString fileName;     // the last path component
    quint64 fileSize = 0; // from the entry's own attributes (a link is not followed)
    quint64 md5 = 0;      // CRC-64 of the whole file
    quint64 md5_1k = 0;   // CRC-64 of the first 1024 bytes
    QDateTime ModificationDate; // candidates only; empty for bundle members
    ScanStatus listed;          // the entry as the walk saw it
    // Set once the file's bytes were compared with the files of its size and checksums: files with
    // the same non-zero value hold the same bytes. 0: not compared yet.
    quint64 contentGroup = 0;

    // Set once a checksum could not be computed, so the file is not read again in this scan.
    bool md5Failed = false;
    bool md5_1kFailed = false;

    fileAttrbItem() = default;
    // A record of the entry at path as listed: path texts, size, date and identity.
    fileAttrbItem(const QByteArray& path, const ScanStatus& status, bool withDate);

    // Both present, both whole-file checksums computed and equal.
    static bool isEqual(const fileAttrbItem* one, const fileAttrbItem* other);
    // A content group no record holds yet. Any thread.
    static quint64 newContentGroup();
};

using FileItemPtr = std::shared_ptr<fileAttrbItem>;
