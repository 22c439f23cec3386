#pragma once

#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

// What one statx of an entry says, as the program's identities and sizes hold it.
struct FolderEntryStatus {
    mode_t mode = 0;
    quint64 device = 0;  // the system's device number (makedev of statx's major and minor)
    quint64 inode = 0;
    quint64 mountId = 0; // the kernel's id of the mount; 0 when it does not tell
    uid_t owner = 0;
    quint64 links = 0;
    quint64 size = 0;    // the logical size
    quint64 blocks = 0;  // 512-byte blocks taken on the disk
    qint64 mtimeNs = 0;  // nanoseconds since the epoch

    mode_t type() const { return mode & S_IFMT; }
};

// One folder opened for listing and the names read from it, the piece every folder reader of the
// platform is built on. The folder is opened as a folder only, without following a final link
// unless asked to; its names come from getdents64 a chunk at a time, in the order the file system
// hands them out, "." and ".." never. A walk that must close the descriptor while it is further
// down reads the listing whole first (readAll) and hands the names out afterwards.
class FolderListing
{
public:
    enum class FinalLink { NotFollowed, Followed };

    // Opens name relative to the folder base (AT_FDCWD: name is a path) as a folder, close-on-exec
    // and never waiting on what it opens. Answers the descriptor, or -1 with errno set.
    static int openFolder(int base, const char* name, FinalLink finalLink = FinalLink::NotFollowed);

    static bool isDotOrDotDot(const char* name)
    {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }

    // statx of name in the folder folderFd (AT_FDCWD: name is a path; an empty name: the folder
    // itself). flags are statx's (AT_SYMLINK_NOFOLLOW and the like), mask what the caller needs.
    // Answers false with errno set.
    static bool statusAt(int folderFd, const char* name, int flags, unsigned mask, FolderEntryStatus* status);

    FolderListing() = default;
    ~FolderListing();
    FolderListing(FolderListing&& other) noexcept;
    FolderListing& operator=(FolderListing&& other) noexcept;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Opens the folder as openFolder does and lists it from its start; a folder held before is
    // closed either way. Answers false with errno set.
    bool open(int base, const char* name, FinalLink finalLink = FinalLink::NotFollowed);
    // Takes over fd, an open folder, and lists it from its start.
    void adopt(int fd);
    // Takes over fd, the same folder opened again, keeping the names read and the place reached.
    void resume(int fd);
    // Closes the descriptor; names read before (readAll) can still be handed out.
    void closeDescriptor();

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

    // The next name, valid until the next call (or readAll); type, when given, gets its d_type.
    // nullptr at the end of the listing, or when it could not be read further (error() tells).
    const char* nextName(unsigned char* type = nullptr);

    // nextName, with the entry's file number as the listing gives it (its d_ino) in *inode.
    const char* nextEntry(unsigned char* type, quint64* inode);

    // Reads the rest of the listing into memory now. false with error() set when a read failed:
    // what was read before it stays to be handed out.
    bool readAll();

    // The errno of the read that ended the listing early; 0 when none failed.
    int error() const { return m_error; }

private:
    // The next record that is not "." or "..", reading on as needed; nullptr at the end.
    const struct dirent64* nextRecord();
    bool fill(size_t at);
    void reset();

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer; // getdents64 records, not cleared before the kernel writes
    size_t m_capacity = 0;
    size_t m_used = 0;
    size_t m_next = 0;
    bool m_atEnd = false;
    int m_error = 0;
};
