#pragma once

#include "RightView/FileErase/Tool/FileObj.h"

#include <vector>

class EraseCalls;
class FileOperations;
class ProtectedFolders;

// The erase list the shredder hands its engine: for each ticked row in order, everything inside it
// first (depth first, in listing order, each folder after what it holds), then the row itself. A
// row whose name has the extension "app" is kept whole; a row or entry that is a symbolic link is
// never listed through; the walk goes through opened folders and never into another mount than
// its row's. A protected folder (the home, its own system folders, a folder holding the home),
// whatever name it is met under, is never listed through either: it is listed alone, for the
// engine's door to refuse. Every record made for an entry inside a row is marked isDir (the engine
// tells files from folders by itself) and carries the entry's identity as listed.
class ShredList
{
public:
    ShredList() = delete;

    static std::vector<FileObjPtr> eraseListFor(const std::vector<FileObjPtr>& rows, FileOperations& files,
                                                EraseCalls& calls, const ProtectedFolders& protectedFolders);
};
