#pragma once

#include "Platform/ItemIdentity.h"

#include <QtGlobal>
#include <utility>
#include <vector>

// Folders that no erase or removal takes whole or goes into, known by what they are (device and
// file number), so that they are recognised under whatever name they are met: a bind mount, a
// link or a rename shows the same folder. The program's are the home folder, its own system
// folders and every folder that holds the home up to "/"; the door takes them
// (RemovalDoor::protectedFolders) and the walks that remove or erase consult them for every folder
// they meet.
class ProtectedFolders
{
public:
    // Adds a folder; one already known is not added twice.
    void add(const ItemIdentity& folder);
    bool contains(quint64 device, quint64 inode) const;
    bool contains(const ItemIdentity& folder) const { return contains(folder.device, folder.inode); }
    bool isEmpty() const { return m_folders.empty(); }

private:
    std::vector<std::pair<quint64, quint64>> m_folders; // a handful: compared one by one
};
