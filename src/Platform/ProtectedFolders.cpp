/*
 * Collects folders as pairs of device and file number, dropping unknown ones and repeats, and
 * matches only when both numbers agree.
 */
#include "Platform/ProtectedFolders.h"

#include <algorithm>

void ProtectedFolders::add(const ItemIdentity& folder)
{
    if (folder.isKnown() && !contains(folder))
        m_folders.emplace_back(folder.device, folder.inode);
}

bool ProtectedFolders::contains(quint64 device, quint64 inode) const
{
    return std::any_of(m_folders.cbegin(), m_folders.cend(), [&](const std::pair<quint64, quint64>& folder) {
        return folder.first == device && folder.second == inode;
    });
}
