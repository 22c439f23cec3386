#pragma once

#include "Platform/FileOperations.h"

// The removal primitives of FileOperations, reached from below the guarded deleter alone: its
// removal code is the only product code that includes this header. A page or an engine removes
// through one of the deleter's modes, which says what it refuses; these act on whatever entry
// they are given.
class EntryRemoval
{
public:
    static bool removeEntry(FileOperations& files, const OpenFolder& folder, const QByteArray& name,
                            const ItemIdentity& expected, const ProtectedFolders& protectedFolders, Error* error)
    {
        return files.removeEntry(folder, name, expected, protectedFolders, error);
    }
    static bool removeEmptyEntry(FileOperations& files, const OpenFolder& folder, const QByteArray& name,
                                 const ItemIdentity& expected, Error* error)
    {
        return files.removeEmptyEntry(folder, name, expected, error);
    }
    static void removeEntries(FileOperations& files, const OpenFolder& folder,
                              const std::vector<FileOperations::EntryToRemove>& entries,
                              const ProtectedFolders& protectedFolders, const FileOperations::EntryRemoved& report)
    {
        files.removeEntries(folder, entries, protectedFolders, report);
    }
    static bool removeItem(FileOperations& files, const QString& path, Error* error)
    {
        return files.removeItem(path, error);
    }
    static bool removeEmptyFolder(FileOperations& files, const QString& path, Error* error)
    {
        return files.removeEmptyFolder(path, error);
    }
};
