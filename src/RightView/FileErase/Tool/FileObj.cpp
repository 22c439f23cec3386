/*
 * Fills a list record from two reads of the item, its listing entry first and its status second.
 * Where a read fails, the record's own defaults stand, so a record is returned in either case.
 */
#include "RightView/FileErase/Tool/FileObj.h"

#include "Platform/FileOperations.h"
#include "Platform/PathNames.h"

#include <QFile>

const QString FileObj::SuccessText = QStringLiteral("Success");
const QString FileObj::FailText = QStringLiteral("Fail");
const QString FileObj::MayRemainText = QStringLiteral("已删除，旧内容可能仍留在此卷上");
const QString FileObj::FolderType = QStringLiteral("Folder");

std::shared_ptr<FileObj> FileObj::make(const QString& path, bool isDir, FileOperations& files, bool zeroSizeForFolder)
{
    auto record = std::make_shared<FileObj>();
    record->name = PathNames::lastComponent(path);
    record->url = path;
    record->type = isDir ? FolderType : PathNames::extension(record->name);
    record->isDir = isDir;
    record->isSelect = true;
    ListedItem listed;
    if (files.listItem(QFile::encodeName(path), &listed, nullptr)) {
        record->listed = listed;
        ItemStatus status;
        // If only this read fails, size stays 0 and isSymbolicLink false, while the identity read
        // above is kept.
        if (files.itemStatus(path, &status, nullptr)) {
            record->isSymbolicLink = status.isSymbolicLink();
            record->size = (isDir && zeroSizeForFolder) ? 0 : status.size;
        }
    } else {
        // The path bytes are kept so the engine can still look for the item; without a known
        // identity, its same-entry check is skipped.
        record->listed = ListedItem::fromPath(path);
    }
    record->setIsSSD();
    return record;
}

void FileObj::setIsSymbolicLink(FileOperations& files) { isSymbolicLink = isFileSymbolicLink(url, files); }

bool FileObj::isFileSymbolicLink(const QString& path, FileOperations& files)
{
    ItemStatus status;
    return files.itemStatus(path, &status, nullptr) && status.isSymbolicLink();
}

void FileObj::setIsSSD() {}
