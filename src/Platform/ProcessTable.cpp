/*
 * Finds a key in a desktop entry's text line by line, taking the first match inside the main group
 * and ignoring the other groups.
 */
#include "Platform/ProcessTable.h"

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
        // Requiring "=" right after the key passes over translated keys such as "Name[de]".
        if (rest.startsWith('='))
            return QString::fromUtf8(rest.mid(1).trimmed());
    }
    return QString();
}

} // namespace

QString ProcessTable::desktopEntryName(const QByteArray& entry) { return desktopEntryValue(entry, "Name"); }

QString ProcessTable::desktopEntryIcon(const QByteArray& entry) { return desktopEntryValue(entry, "Icon"); }
