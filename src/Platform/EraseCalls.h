#pragma once

#include "Platform/FileOperations.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>
#include <sys/types.h>

class OpenFolder;

// The descriptor-level calls of the shredder's overwrite: a file is opened once, relative to the
// open folder that holds it and never through a link, and everything after (its status, its mode,
// the passes, the flush, the cut) is done through that descriptor. Each call answers as its POSIX
// call does: -1 (or false) with errno set.
class EraseCalls
{
public:
    virtual ~EraseCalls() = default;

    // Opens the entry name of folder for writing, neither creating nor truncating it, never
    // following a link (ELOOP), never blocking on a pipe or device, not inherited by a child.
    virtual int openForWriting(const OpenFolder& folder, const QByteArray& name) = 0;
    // Opens the entry name of folder without any access to its content (a handle on the entry
    // itself, never through a link): to look at it and to change its mode.
    virtual int openEntry(const OpenFolder& folder, const QByteArray& name) = 0;
    // fstat of what fd opened (its hard-link count and mount included).
    virtual bool status(int fd, ItemStatus* status) = 0;
    // Sets the permission bits of what fd opened (also a handle from openEntry).
    virtual bool changeMode(int fd, mode_t mode) = 0;
    // lseek, SEEK_DATA and SEEK_HOLE included.
    virtual qint64 seek(int fd, qint64 offset, int whence) = 0;
    // One write of at most length bytes; it may write fewer.
    virtual qint64 write(int fd, const char* data, qint64 length) = 0;
    // What writes through fd that go past the page cache, straight to the device, must be aligned
    // to (the data's address, the file offset and the length each a multiple of it); 0 when the
    // file system takes no such writes or does not tell.
    virtual qint64 directAlignment(int fd) = 0;
    // Writes length bytes past the page cache (O_DIRECT) from fd's offset, data (chunk bytes, all
    // aligned as directAlignment says) again and again, each write at most chunk bytes and a few
    // in flight at a time; returns once none is. Answers how many bytes from the offset were
    // written without a gap, and moves the offset past them; with errno set when that is less than
    // length (EINVAL: the file system takes no such writes), and -1 when it is none.
    virtual qint64 writeDirect(int fd, const char* data, qint64 chunk, qint64 length) = 0;
    // fsync.
    virtual bool flush(int fd) = 0;
    // Cuts the file to 0 bytes.
    virtual bool truncate(int fd) = 0;
    virtual void close(int fd) = 0;

    // Gives the entry name of folder the name newName in the same folder, never replacing an entry
    // already called newName (EEXIST).
    virtual bool renameNoReplace(const OpenFolder& folder, const QByteArray& name, const QByteArray& newName) = 0;
    // The names of folder's entries in the order the file system hands them out ("." and ".."
    // never).
    virtual bool listFolder(const OpenFolder& folder, QByteArrayList* names) = 0;
    // Opens the entry name of folder as a folder, never through a link (ELOOP), ENOTDIR for
    // anything else.
    virtual bool openSubfolder(const OpenFolder& folder, const QByteArray& name, OpenFolder* subfolder) = 0;
    // Flushes the file system that holds folder (only that one).
    virtual bool syncFileSystem(const OpenFolder& folder) = 0;
    // The type of the file system that holds what fd opened (fstatfs's magic number); 0 when it
    // cannot be told.
    virtual quint64 fileSystemType(int fd) = 0;
    // The inode flags of what fd opened (FS_IOC_GETFLAGS); false when the file system keeps none.
    virtual bool inodeFlags(int fd, int* flags) = 0;

    // Whether overwriting what fd opened reaches the bytes it holds where they lie. Not on a file
    // system that writes every change to new blocks (copy-on-write or log-structured: btrfs, zfs,
    // bcachefs, f2fs, nilfs2), and not for a file whose bytes live in its inode (the journal
    // copied them with the inode); there the old contents may remain on the volume.
    bool overwritesInPlace(int fd);

};

class LinuxEraseCalls : public EraseCalls
{
public:
    int openForWriting(const OpenFolder& folder, const QByteArray& name) override;
    int openEntry(const OpenFolder& folder, const QByteArray& name) override;
    bool status(int fd, ItemStatus* status) override;
    bool changeMode(int fd, mode_t mode) override;
    qint64 seek(int fd, qint64 offset, int whence) override;
    qint64 write(int fd, const char* data, qint64 length) override;
    qint64 directAlignment(int fd) override;
    qint64 writeDirect(int fd, const char* data, qint64 chunk, qint64 length) override;
    bool flush(int fd) override;
    bool truncate(int fd) override;
    void close(int fd) override;
    bool renameNoReplace(const OpenFolder& folder, const QByteArray& name, const QByteArray& newName) override;
    bool listFolder(const OpenFolder& folder, QByteArrayList* names) override;
    bool openSubfolder(const OpenFolder& folder, const QByteArray& name, OpenFolder* subfolder) override;
    bool syncFileSystem(const OpenFolder& folder) override;
    quint64 fileSystemType(int fd) override;
    bool inodeFlags(int fd, int* flags) override;

private:
    // How many writes writeDirect keeps in flight (each at most its chunk: a few MiB in all).
    static constexpr int DirectWritesInFlight = 8;
};
