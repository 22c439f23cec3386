#include "Platform/ProcessTable.h"

#include "Platform/LinuxProcessTable.h"

#include <atomic>

namespace {

QString desktopEntryValue(const QByteArray& entry, const QByteArray& key)
{
    bool inMainGroup = false;
    for (QByteArray line : entry.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.startsWith(key))
            continue;
        const QByteArray rest = line.mid(key.size()).trimmed();
        if (rest.startsWith('='))
            return QString::fromUtf8(rest.mid(1).trimmed());
    }
    return QString();
}

std::atomic<ProcessTable*> installedTable{nullptr};

} // namespace

QString ProcessTable::desktopEntryName(const QByteArray& entry) { return desktopEntryValue(entry, "Name"); }

QString ProcessTable::desktopEntryIcon(const QByteArray& entry) { return desktopEntryValue(entry, "Icon"); }

ProcessTable& ProcessTable::shared()
{
    if (ProcessTable* installed = installedTable.load())
        return *installed;
    static LinuxProcessTable linuxTable;
    return linuxTable;
}

void ProcessTable::setShared(ProcessTable* table) { installedTable.store(table); }
