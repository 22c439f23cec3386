/*
 * Stores files compactly as fixed-size entries that refer to their folder by number and to their
 * name by an offset into one shared character array. A folder has to be added before its files,
 * since each file carries the number addFolder returned; paths, statuses and full records are
 * rebuilt from the entry on demand. Removing second names shortens the entry list, so file indexes
 * taken earlier no longer hold afterwards.
 */
#include "RightView/Duplicate/Tool/CandidateFiles.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

quint32 CandidateFiles::addFolder(const QByteArray& path)
{
    m_folders.push_back(path);
    return quint32(m_folders.size() - 1);
}

void CandidateFiles::add(quint32 folder, const QByteArray& name, const ScanStatus& status)
{
    File file;
    file.size = status.size;
    file.device = status.device;
    file.inode = status.inode;
    file.mountId = status.mountId;
    file.mtimeNs = status.mtimeNs;
    file.folder = folder;
    file.name = quint32(m_names.size());
    m_names.insert(m_names.end(), name.constData(), name.constData() + name.size());
    // The closing 0 lets pathInto find the end of the name from its start offset alone.
    m_names.push_back('\0');
    m_files.push_back(file);
}

void CandidateFiles::pathInto(size_t index, QByteArray& out) const
{
    const File& file = m_files[index];
    const QByteArray& folder = m_folders[file.folder];
    const char* name = m_names.data() + file.name;
    out.resize(0);
    out.reserve(folder.size() + 1 + qsizetype(std::strlen(name)));
    out += folder;
    // A folder such as "/" already ends in a slash, and another one would give "//name".
    if (!folder.endsWith('/'))
        out += '/';
    out += name;
}

QByteArray CandidateFiles::path(size_t index) const
{
    QByteArray out;
    pathInto(index, out);
    return out;
}

ScanStatus CandidateFiles::status(size_t index) const
{
    const File& file = m_files[index];
    ScanStatus status;
    status.type = S_IFREG;
    status.size = file.size;
    status.mtimeNs = file.mtimeNs;
    status.device = file.device;
    status.inode = file.inode;
    status.mountId = file.mountId;
    return status;
}

FileItemPtr CandidateFiles::record(size_t index) const
{
    return std::make_shared<fileAttrbItem>(path(index), status(index), true);
}

void CandidateFiles::removeSecondNames()
{
    std::vector<quint32> order(m_files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    // Sorting brings equal files together, and the index decides ties so that the first listed
    // name is kept. With inodes 5, 7, 5 on one device the order is 0, 2, 1, and file 2 is marked.
    std::sort(order.begin(), order.end(), [this](quint32 one, quint32 other) {
        const File& a = m_files[one];
        const File& b = m_files[other];
        if (a.device != b.device)
            return a.device < b.device;
        if (a.inode != b.inode)
            return a.inode < b.inode;
        return one < other;
    });
    std::vector<bool> second(m_files.size(), false);
    bool any = false;
    for (size_t i = 1; i < order.size(); ++i) {
        const File& previous = m_files[order[i - 1]];
        const File& file = m_files[order[i]];
        if (file.device == previous.device && file.inode == previous.inode) {
            second[order[i]] = true;
            any = true;
        }
    }
    if (!any)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < m_files.size(); ++i)
        if (!second[i])
            m_files[kept++] = m_files[i];
    m_files.resize(kept);
}
