#pragma once

#include <atomic>

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QByteArray>
#include <vector>

// The duplicate finder's hashing object: reads a record's file and stores its two checksums on the
// record, and matches a reference file against the remaining candidates of its size. One object
// serves one thread at a time (its buffer is reused for every file).
//
// Reads go on until the end of the file: a short read is no end, an interrupted one is retried, a
// failed one fails the checksum. The file read must still be the entry the walk listed (same device
// and file number), and its bytes must number exactly its recorded size; otherwise the checksum
// fails and the field keeps 0.
//
// The checksums only sort files out: two files are duplicates when their bytes are equal, compared
// byte for byte, and equal checksums only say when that comparison is worth making.
class algorithm
{
public:
    static constexpr qint64 bufferSize = 0x400000; // 4 MiB
    static constexpr qint64 headSize = 1024;

    explicit algorithm(ScanFileSystem& fileSystem);

    // A flag that, once set, ends every read between two chunks: a stopped search does not wait
    // for a large file to be read to its end. What was not settled then is no copy of anything.
    void setStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // The file's length from the opened file's own attributes; 0, with "open file failed:%@"
    // logged, when it cannot be opened.
    quint64 getFileSize(const QByteArray& path);
    // The first-KiB checksum into md5_1k ("open file:%@ failed" when the file cannot be opened).
    bool getMD5_1K(fileAttrbItem& item);
    // The same for the file at path, listed as listed with size bytes, into *value.
    bool headChecksum(const QByteArray& path, const ScanStatus& listed, quint64 size, quint64* value);
    // The whole-file checksum into md5: NO for an empty file, a file that cannot be opened ("open
    // file failed:%@"), a failed read, or a byte count other than the recorded size. A file shorter
    // than 1 KiB whose first-KiB checksum is known takes that value without a second read (it was
    // read to its end).
    bool getMD5(fileAttrbItem& item);
    // YES at once when md5 is known, else getMD5.
    bool getSingleMd5WithData(fileAttrbItem& item);
    // Computes each whole-file checksum still missing; YES when both are known and equal.
    bool compareWholeFile(fileAttrbItem& one, fileAttrbItem& other);

    // The first-KiB and whole-file checksums when not known yet and not failed before. A failure is
    // remembered on the record, so a file is read at most once per checksum in a scan.
    bool ensureHead(fileAttrbItem& item);
    bool ensureWhole(fileAttrbItem& item);

    // Appends every record of list whose size equals the reference's. YES.
    static bool findFileWithSize(const std::vector<FileItemPtr>& list, std::vector<FileItemPtr>& out,
                                 const fileAttrbItem& reference);
    // Fills out with the same-size records whose two checksums equal the reference's and whose
    // bytes are the reference's, in order, then the reference, and takes them out of sameSize. A
    // candidate whose checksum or bytes cannot be read is passed over. The reference's whole file
    // is read only once a candidate shares its first KiB. NO when a checksum of the reference
    // cannot be computed.
    bool findFileWithMd5(std::vector<FileItemPtr>& sameSize, std::vector<FileItemPtr>& out,
                         const FileItemPtr& reference);
    // Both steps for one reference against the remaining candidates. NO for a missing reference,
    // when no candidate has its size, or when the checksum step answered NO.
    bool getDuplicateFile(const FileItemPtr& reference, const std::vector<FileItemPtr>& remaining,
                          std::vector<FileItemPtr>& out);

    // Byte-for-byte equality of two listed files as they are now, each still the entry listed and
    // of its recorded size. Not the same file under two names.
    bool sameBytes(const fileAttrbItem& one, const fileAttrbItem& other);
    // Whether the candidate holds the reference's bytes: told by their content groups when both
    // are known, else compared now (equal files then share a content group).
    bool sameContent(fileAttrbItem& reference, fileAttrbItem& candidate);
    // Gives each of files of one size and one first-KiB checksum its content group (files with the
    // same bytes share one) and, where another file holds its bytes, its whole-file checksum. A
    // file that cannot be read gets a group of its own and its checksum counts as failed.
    //
    // Files larger than tailFrom are first told apart by their last tailSize bytes: a file alone
    // with its end is settled without reading the rest. The files left are read side by side,
    // chunk by chunk, each once: a file found alone stops being read, and more files than can be
    // open at once are taken in rounds, with one file of each content found so far read again in
    // each round. Where more of them share their ends than can be open at once, each is first read
    // alone for its whole-file checksum, and only files of equal checksums are compared.
    void sortByContent(const std::vector<fileAttrbItem*>& files);

    static constexpr qint64 tailFrom = 64 * 1024;
    static constexpr qint64 tailSize = 4096;

    // Reads up to length bytes, looping over short and interrupted reads until the end: the count
    // read, or -1 when a read failed.
    static qint64 readFully(ScanReader& reader, char* buffer, qint64 length);

private:
    // The files in parts of equal last bytes, in their order (unread files settled on their own);
    // the files whole when their ends cannot be read at an offset.
    std::vector<std::vector<fileAttrbItem*>> splitByTail(const std::vector<fileAttrbItem*>& files);
    // The side-by-side comparison of sortByContent.
    void compareInRounds(const std::vector<fileAttrbItem*>& files);
    // A content of its own that counts as unread.
    static void settleUnread(fileAttrbItem& item);

    // Opens the record's file when it is still the entry listed; null otherwise (logged as
    // message with the path when the open itself failed).
    std::unique_ptr<ScanReader> openListed(const fileAttrbItem& item, const char* message);
    std::unique_ptr<ScanReader> openListed(const QByteArray& path, const ScanStatus& listed, const char* message);

    ScanFileSystem& m_fileSystem;
    std::vector<char> m_Buf;
    std::vector<char> m_other; // the second file's bytes in a comparison
    std::vector<std::vector<char>> m_chunks; // one per file read side by side, kept for the next class
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    const std::atomic<bool>* m_stop = nullptr;
};
