#pragma once

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// One application bundle of a duplicate scan: its member files in the order of its listing and
// their total size. The bundle's own folder is kept as listed, so a removal can tell that it is
// still the same folder.
class AppAttrbItem
{
public:
    std::vector<FileItemPtr> AllFileInDirectory;
    quint64 DirectorySize = 0;
    QString DirectoryPathName;
    QByteArray DirectoryPath; // the bundle's path as bytes
    QString DirectoryName;    // the last component, e.g. "Notes.app"
    ScanStatus listed;        // the bundle's folder as listed
};

using AppItemPtr = std::shared_ptr<AppAttrbItem>;
