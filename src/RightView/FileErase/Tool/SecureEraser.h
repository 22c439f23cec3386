#pragma once

#include "Platform/ListedItem.h"

#include <QByteArray>
#include <QtGlobal>
#include <functional>

struct AppServices;
class EraseCalls;
class FileOperations;
class RemovalDoor;
class OpenFolder;
class ProtectedFolders;

// The shredder's overwrite of one item: every byte of data a file holds is overwritten with zeros
// the requested number of times, each pass flushed to the disk; the file is cut to 0 bytes, given
// a fresh "_cleanup_" name in its own folder and removed. A folder has each of its entries erased
// first, depth first, then goes the same way.
//
// Only what the item itself is is touched: it is reached relative to its open folder, a symbolic
// link is renamed and removed as the link (its target is never opened or changed), a file is opened
// once without following a link and changed only through that descriptor, a folder is walked
// through opened descriptors and never into another mount, and the removal takes only the entry
// that was opened. Only data extents are overwritten: the holes of a sparse file stay holes. A file
// with other hard links is left as it is (overwriting it would destroy the other names' data).
// Whole blocks are written past the page cache where the file system takes such writes (what a
// program left cached is then neither copied into nor written back page by page); the rest of a
// stretch, and everything on a file system that refuses them, goes through the cache.
//
// Overwriting in place reaches the old blocks only where the file system writes in place: on
// copy-on-write or log-structured file systems (btrfs, zfs, bcachefs, f2fs, nilfs2), and for a file
// whose bytes live in its inode, the file is overwritten and removed all the same and the result
// says its old contents may remain. Solid-state disks, which write elsewhere too, are not told.
class SecureEraser
{
public:
    static constexpr qint64 ChunkSize = 1 << 20; // bytes per write, and the zero buffer's size

    struct Services {
        FileOperations* files = nullptr; // opens folders, looks at entries
        EraseCalls* calls = nullptr;     // the descriptor-level calls of the overwrite
        std::function<qint64()> nowMs;   // the current time, milliseconds since 1970
        RemovalDoor* door = nullptr; // the final removal, in its overwrite-then-remove mode

        static Services from(const AppServices& app);
    };

    struct Result {
        bool found = false;    // something was there (and was the entry expected)
        bool complete = false; // every pass reached every byte of data (true for an item holding none)
        bool removed = false;  // gone at the end
        bool kept = false;      // left as it was on purpose: other hard links, another mount, changed,
                                // a protected folder (the home's, met under whatever name)
        bool mayRemain = false; // data was overwritten where the overwrite cannot reach its old bytes
        int errnum = 0;        // the first failure's errno (0: none)

        // Removed, and every pass over all its data succeeded (mayRemain: without reaching its
        // old bytes).
        bool erased() const { return found && complete && removed; }
    };

    explicit SecureEraser(Services services);

    // The item at path, whatever it is now. Nothing at path: not found, nothing changed.
    Result securelyEraseFile(const QByteArray& path, int passes) const;
    // The item only while it is still the entry listed (an unknown identity: whatever is there);
    // another entry there now is kept.
    Result securelyEraseFile(const ListedItem& item, int passes) const;

    // The temporary name of an erased item: "_cleanup_%.0f_%d" of the seconds since 1970 and the
    // low 16 bits of the milliseconds, then "." and the name's extension when it has one. The
    // extension is what follows the last "." when that dot is neither the name's first nor its
    // last character (".bashrc" and "notes." have none; "a.tar.gz" gives "gz").
    static QByteArray cleanupName(const QByteArray& name, qint64 msSince1970);

private:
    Result eraseEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected, int passes,
                      quint64 boundaryMount, const ProtectedFolders& protectedFolders) const;
    Result eraseFolderEntries(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& identity,
                              int passes, const ProtectedFolders& protectedFolders) const;
    // passes over the data extents of the open file fd of size bytes; answers whether each
    // succeeded in full (errno of the first failure in *errnum).
    bool overwrite(int fd, qint64 size, int passes, int* errnum) const;
    // Renames the entry to its cleanup name (left under its name when that fails), then removes it
    // while it is still identity.
    bool renameAndRemove(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& identity,
                         int* errnum) const;

    Services m_services;
};
