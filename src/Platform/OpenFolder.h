#pragma once

#include "Platform/ItemIdentity.h"

#include <QByteArray>

// A folder opened without following any link on the way to it, held open so that whatever is done
// to its entries is done in this very folder, even if its path is changed meanwhile. Made by
// FileOperations::openFolder; the descriptor is for the platform's own code.
class OpenFolder
{
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The standard form it was opened by (PhysicalPath).
    const QByteArray& path() const { return m_path; }
    // The folder's own identity, read from the open folder.
    const ItemIdentity& identity() const { return m_identity; }

    int descriptor() const { return m_fd; }
    // Takes ownership of fd (closing any folder held before).
    void adopt(int fd, QByteArray path, const ItemIdentity& identity);
    void close();

private:
    int m_fd = -1;
    QByteArray m_path;
    ItemIdentity m_identity;
};
