/*
 * Flattens the ticked rows into one erase list in which the contents of a folder precede the
 * folder itself. eraseListFor opens the folder behind each ticked row and passes it to
 * appendContents, which calls itself for subfolders and appends to the same list. A folder that
 * cannot be opened, has changed identity or is protected still gets its own record, only without
 * its contents.
 */
#include "RightView/FileErase/Tool/ShredList.h"

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"
#include "Platform/PathNames.h"
#include "Platform/ProtectedFolders.h"

#include <QByteArrayList>
#include <QFile>

namespace {

// Appends everything inside folder, each sub-folder after what it holds, never through a link,
// never into another mount than boundary and never into a protected folder.
void appendContents(const OpenFolder& folder, quint64 boundary, FileOperations& files, EraseCalls& calls,
                    const ProtectedFolders& protectedFolders, std::vector<FileObjPtr>& list)
{
    QByteArrayList names;
    // A folder that cannot be read adds no contents, but the caller still lists the folder itself.
    if (!calls.listFolder(folder, &names))
        return;
    for (const QByteArray& name : names) {
        ItemStatus status;
        if (!files.entryStatus(folder, name, &status, nullptr))
            continue; // gone meanwhile
        // A mount id of 0 on either side counts as unknown and lets the entry through.
        if (boundary && status.mountId && status.mountId != boundary)
            continue; // another file system is mounted here: not ours to erase
        // The root's own path is dropped before joining, so "etc" in "/" gives "/etc" and not
        // "//etc".
        const QByteArray path = (folder.path() == "/" ? QByteArray() : folder.path()) + '/' + name;
        auto record = std::make_shared<FileObj>();
        record->name = QFile::decodeName(name);
        record->url = QFile::decodeName(path);
        record->type = FileObj::FolderType;
        record->size = status.size;
        record->isDir = true;
        record->isSelect = true;
        record->isSymbolicLink = status.isSymbolicLink();
        record->listed = ListedItem(path, status.identity());
        record->setIsSSD();
        if (status.isDirectory() && !protectedFolders.contains(status.identity())) {
            OpenFolder subfolder;
            // The name may pass to another folder between the status call and the open, so the
            // identity is compared again on the opened folder before descending.
            if (calls.openSubfolder(folder, name, &subfolder) && status.identity().isSameEntry(subfolder.identity())
                && !protectedFolders.contains(subfolder.identity()))
                appendContents(subfolder, boundary, files, calls, protectedFolders, list);
        }
        list.push_back(record);
    }
}

} // namespace

std::vector<FileObjPtr> ShredList::eraseListFor(const std::vector<FileObjPtr>& rows, FileOperations& files,
                                                EraseCalls& calls, const ProtectedFolders& protectedFolders)
{
    std::vector<FileObjPtr> list;
    for (const FileObjPtr& row : rows) {
        if (!row->isSelect)
            continue;
        if (row->isDir && !row->isSymbolicLink && PathNames::extension(row->name) != QLatin1String("app")) {
            // The listed byte path is preferred; the text form is encoded back only when a row
            // carries no such path.
            const QByteArray path = row->listed.path.isEmpty() ? QFile::encodeName(row->url) : row->listed.path;
            OpenFolder folder;
            // A row with an unknown identity is accepted as whatever folder is there now; a known
            // one must match the opened folder.
            if (files.openFolder(path, &folder, nullptr)
                && (!row->listed.identity.isKnown() || row->listed.identity.isSameEntry(folder.identity()))
                && !protectedFolders.contains(folder.identity())) {
                const quint64 boundary = folder.identity().mountId;
                appendContents(folder, boundary, files, calls, protectedFolders, list);
            }
        }
        list.push_back(row);
    }
    return list;
}
