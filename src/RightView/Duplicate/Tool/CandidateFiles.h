#pragma once

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QByteArray>
#include <deque>
#include <vector>

// The candidate files of one duplicate search, kept small while the search runs: each file is its
// folder's number and its name (the folders' paths and the names are stored once, side by side),
// what the walk saw of the entry, and its first-KiB checksum once known. A full record
// (fileAttrbItem) is made only for a file that may turn out to be a copy.
class CandidateFiles
{
public:
    enum class Head : quint8 { Unknown, Known, Failed };

    struct File {
        quint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;
        quint64 mountId = 0;
        qint64 mtimeNs = 0;
        quint64 head = 0; // CRC-64 of the first 1024 bytes, once headState is Known
        quint32 folder = 0;
        quint32 name = 0; // where its name starts in the names
        Head headState = Head::Unknown;
    };

    // Keeps a folder's path (as the walk reached it); answers the number its files refer to.
    quint32 addFolder(const QByteArray& path);
    // A regular file named name in folder, as status describes it.
    void add(quint32 folder, const QByteArray& name, const ScanStatus& status);

    size_t size() const { return m_files.size(); }
    bool empty() const { return m_files.empty(); }
    File& operator[](size_t index) { return m_files[index]; }
    const File& operator[](size_t index) const { return m_files[index]; }

    // The file's path: its folder's path and its name joined by one "/".
    QByteArray path(size_t index) const;
    // The same into out, reusing its storage.
    void pathInto(size_t index, QByteArray& out) const;
    // The entry as the walk saw it.
    ScanStatus status(size_t index) const;
    // A full record of the file as the walk saw it, with its date.
    FileItemPtr record(size_t index) const;

    // Leaves out every later name of a file listed already (the same device and file number), so
    // one file is never offered as its own copy; the order stays.
    void removeSecondNames();

private:
    std::deque<File> m_files; // grows without moving what it holds
    std::vector<QByteArray> m_folders;
    std::vector<char> m_names; // each name followed by a 0
};
