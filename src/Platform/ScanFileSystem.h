#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <sys/types.h>
#include <vector>

// What one look at an entry found: its kind, size, modification time and identity (device, file
// number and the kernel's mount id). A type of 0 means nothing was there.
struct ScanStatus {
    mode_t type = 0; // the file-type bits of the mode (S_IFMT)
    quint64 size = 0;
    qint64 mtimeNs = 0; // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    quint64 mountId = 0; // 0 when the kernel does not tell

    bool exists() const { return type != 0; }
    bool isDirectory() const;
    bool isRegularFile() const;
    bool isSymbolicLink() const;
    // The same device, file number and kind.
    bool isSameEntry(const ScanStatus& now) const;
    // The same entry with the same size and modification time: nothing says its content changed.
    bool isUnchanged(const ScanStatus& now) const;
};

// One entry of a folder listing, described without following a final link.
struct ScanEntry {
    QByteArray name;
    ScanStatus status;
};

// A file opened for reading. read() is one raw read: it may answer fewer bytes than asked for
// before the end, 0 at the end, and -1 with error() set (EINTR included); the caller loops.
//
// The Linux backend keeps what it reads out of the page cache: pages that were cached before stay
// cached (another program put them there), pages the read itself brought in are dropped again, on
// every file system that lets it tell the two apart; elsewhere it reads plainly.
class ScanReader
{
public:
    virtual ~ScanReader() = default;
    virtual qint64 read(char* buffer, qint64 length) = 0;
    // One raw read of up to length bytes at offset, leaving the position of read() where it is;
    // as read() otherwise. A reader that cannot read at an offset answers -1 (the default).
    virtual qint64 readAt(char* buffer, qint64 length, quint64 offset);
    // The errno of the last failed read.
    virtual int error() const = 0;
    // What the opened file is (fstat on the descriptor, taken when it was opened).
    virtual const ScanStatus& status() const = 0;
};

// The file-system calls of the duplicate finder's walk, hashing and pre-removal checks. Paths are
// the file system's bytes. The Linux backend lists with getdents and statx relative to the opened
// folder; tests hand in an in-memory tree with a fixed listing order.
class ScanFileSystem
{
public:
    virtual ~ScanFileSystem() = default;

    // The entries of a folder in the order the file system hands them out ("." and ".." never),
    // each described without following a link. A folder given through a symbolic link is listed
    // through it. false with *errorCode (errno) when the folder cannot be listed.
    virtual bool listFolder(const QByteArray& path, std::vector<ScanEntry>& entries, int* errorCode) = 0;

    // The entry at path, following a final link or not; type 0 when nothing is there (a dangling
    // link followed included).
    virtual ScanStatus status(const QByteArray& path, bool followLinks) = 0;

    // The path with every link and "." or ".." resolved; empty when it cannot be resolved.
    virtual QByteArray resolvedPath(const QByteArray& path) = 0;

    // The target text of a symbolic link; false when path is no link or cannot be read.
    virtual bool readLink(const QByteArray& path, QByteArray* target) = 0;

    // Opens a regular file for reading without following a final link and without blocking on
    // anything that is not a regular file; null with *errorCode when that fails (ELOOP for a link,
    // EINVAL for anything but a regular file).
    virtual std::unique_ptr<ScanReader> openFile(const QByteArray& path, int* errorCode) = 0;

    // The type of the file system the folder at path lies on, as the mount table names it ("ext4",
    // "proc", ...); "" when it cannot be told.
    virtual QString fileSystemType(const QByteArray& path) = 0;
    // Whether a file system of this type holds no stored files of its own: the kernel's views of
    // processes, devices and settings (proc, sysfs, devtmpfs, cgroup, ...) and the desktop's
    // mirrors of files kept elsewhere (the document portal). A search never enters one.
    static bool isPseudoFileSystemType(const QString& type);
};

class LinuxScanFileSystem : public ScanFileSystem
{
public:
    // How reads keep out of the page cache: per read where the kernel and file system offer
    // uncached buffered reads, else by noting the file's cached pages when it is opened and
    // dropping the others once it is closed, else not at all.
    enum class CacheBypass { Best, DropAfterReading, None };

    explicit LinuxScanFileSystem(CacheBypass bypass = CacheBypass::Best) : m_bypass(bypass) {}

    bool listFolder(const QByteArray& path, std::vector<ScanEntry>& entries, int* errorCode) override;
    ScanStatus status(const QByteArray& path, bool followLinks) override;
    QByteArray resolvedPath(const QByteArray& path) override;
    bool readLink(const QByteArray& path, QByteArray* target) override;
    std::unique_ptr<ScanReader> openFile(const QByteArray& path, int* errorCode) override;
    QString fileSystemType(const QByteArray& path) override;

private:
    CacheBypass m_bypass;
    // The device (plus one) on which uncached reads were last refused; 0 for none.
    std::atomic<quint64> m_refusedDevice{0};
};
