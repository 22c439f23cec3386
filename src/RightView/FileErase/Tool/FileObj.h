#pragma once

#include "Platform/ListedItem.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class FileOperations;

// One item of the shredder list: a row of the page and an entry of the engine's erase list. The
// record carries no image: the page draws the icon of url (the folder icon when isDir is set).
//
// listed is the entry as it was when the record was made (its path's bytes and its identity): the
// engine erases an item only while it is still that entry.
class FileObj
{
public:
    static const QString SuccessText; // "Success"
    static const QString FailText;    // "Fail"
    // Removed, but overwritten where that cannot reach its old bytes: "已删除，旧内容可能仍留在此卷上"
    static const QString MayRemainText;
    static const QString FolderType;  // "Folder"

    QString name;            // the last path component
    QString url;             // the absolute path
    QString type;            // "Folder" for a folder, else the path extension as it stands
    qint64 size = 0;         // bytes; 0 for a folder chosen by the user
    bool isDir = false;      // listed as a folder
    bool isSelect = true;    // ticked for erasing
    QString failStr;         // "Success", "Fail" or MayRemainText from the engine; the page may write its own later
    bool isSymbolicLink = false; // the item itself is a symbolic link
    bool isSSD = false;      // erased with one pass whatever the method; nothing sets it
    ListedItem listed;

    // A record of the item at path as the page makes it: name, url, type and isDir from the
    // arguments, size from the item's own attributes (a link is not followed) unless
    // zeroSizeForFolder is set and isDir is, isSymbolicLink and listed read now. An item that
    // cannot be read gets size 0 and an unknown identity.
    static std::shared_ptr<FileObj> make(const QString& path, bool isDir, FileOperations& files,
                                         bool zeroSizeForFolder = true);

    // Sets isSymbolicLink from isFileSymbolicLink(url).
    void setIsSymbolicLink(FileOperations& files);
    // Whether the item at path is itself a symbolic link (read without following it; an item that
    // cannot be read: false).
    static bool isFileSymbolicLink(const QString& path, FileOperations& files);
    // Sets nothing: no volume is recognised as solid-state.
    void setIsSSD();
};

using FileObjPtr = std::shared_ptr<FileObj>;
