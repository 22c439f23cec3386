#pragma once

#include "Platform/PathFileSystem.h"

#include <QHash>
#include <QStringList>

// The file systems of paths as a test says: a path below a listed folder lies on that folder's file
// system (the longest folder wins); any other path on "ext4". Every path asked about is recorded.
class FakePathFileSystem : public PathFileSystem
{
public:
    // deviceType: what the disk holds, for a "fuseblk" mount.
    void setType(const QString& folder, const QString& type, const QString& deviceType = QString())
    {
        m_types.insert(folder, {type, deviceType});
    }

    FileSystemFacts fileSystemOfPath(const QString& path) override
    {
        asked << path;
        FileSystemFacts facts;
        facts.found = true;
        facts.type = QStringLiteral("ext4");
        facts.source = QStringLiteral("/dev/sda1");
        facts.mountPoint = QStringLiteral("/");
        qsizetype longest = -1;
        for (auto it = m_types.cbegin(); it != m_types.cend(); ++it) {
            const QString& folder = it.key();
            const bool inside = path == folder || path.startsWith(folder + QLatin1Char('/'));
            if (inside && folder.size() > longest) {
                longest = folder.size();
                facts.type = it.value().first;
                facts.source = QStringLiteral("/dev/sdb1");
                facts.deviceType = it.value().second;
                facts.mountPoint = folder;
            }
        }
        return facts;
    }

    QStringList asked;

private:
    QHash<QString, QPair<QString, QString>> m_types;
};
