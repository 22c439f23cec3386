#pragma once

#include "Platform/ItemIdentity.h"

#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <vector>

// One entry of a folder as a batch read describes it, a final link never followed: its name, whether
// it is a folder, its logical (apparent) size and its identity.
struct FolderBatchEntry {
    QByteArray name;
    bool isDirectory = false;
    quint64 logicalSize = 0;
    ItemIdentity identity;
};

// Folder listings in batches, for the large-file finder's size scan. A folder is opened without
// following a link (from its path, or by name relative to an opened parent, so a folder swapped for
// a link is never entered), and its entries come in the order the file system hands them out,
// "." and ".." never, each described by one status call that does not follow a link.
class FolderBatchReader
{
public:
    // Status codes of openFolder and Iterator::readBatch besides 0 and the negated errno.
    static constexpr int NotAFolder = -1407; // the item opened is no folder (ENOTDIR, or a link)
    static constexpr int NoMoreItems = -1417; // the batch holds the folder's last entries

    // An opened folder. readBatch appends up to max entries and answers 0, NoMoreItems when the
    // folder has no entries after them, or a negated errno when the listing failed.
    class Iterator
    {
    public:
        virtual ~Iterator() = default;
        virtual int readBatch(int max, std::vector<FolderBatchEntry>& entries) = 0;
        // As readBatch, the batch being the first *count elements of entries: the elements are
        // written over, their names' memory used again (entries may hold more elements after the
        // batch), so a walk that reads batch after batch into one vector makes no allocation per
        // entry. By default the vector is cleared and readBatch fills it.
        virtual int readBatchInto(int max, std::vector<FolderBatchEntry>& entries, int* count);
        // The opened folder itself.
        virtual const ItemIdentity& identity() const = 0;
    };

    virtual ~FolderBatchReader() = default;

    // Opens the folder at path; null with *status (NotAFolder or a negated errno) when it cannot.
    virtual std::unique_ptr<Iterator> openFolder(const QByteArray& path, int* status) = 0;
    // Opens a folder entry of an opened folder the same way, the entry as the parent's batch
    // described it (its identity is taken as the opened folder's); pathForFallback names it in full,
    // for when the parent cannot be used (too many open folders).
    virtual std::unique_ptr<Iterator> openChild(Iterator& parent, const FolderBatchEntry& entry,
                                                const QByteArray& pathForFallback, int* status) = 0;

    // The entry at path as a batch would describe it (a final link not followed); false when
    // nothing can be read there.
    virtual bool itemStatus(const QByteArray& path, FolderBatchEntry* entry) = 0;
    // The path with every link and "." or ".." resolved; empty when it cannot be resolved.
    virtual QByteArray resolvedPath(const QByteArray& path) = 0;
};

// Linux: each folder is a FolderListing (opened with O_NOFOLLOW, getdents64 a 32 KiB chunk at a time),
// each entry one statx relative to the folder's descriptor (AT_SYMLINK_NOFOLLOW; type, size, file
// number and mount id).
class LinuxFolderBatchReader : public FolderBatchReader
{
public:
    std::unique_ptr<Iterator> openFolder(const QByteArray& path, int* status) override;
    std::unique_ptr<Iterator> openChild(Iterator& parent, const FolderBatchEntry& entry,
                                        const QByteArray& pathForFallback, int* status) override;
    bool itemStatus(const QByteArray& path, FolderBatchEntry* entry) override;
    QByteArray resolvedPath(const QByteArray& path) override;
};
