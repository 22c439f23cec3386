/*
 * Joins a fixed list of subfolders to the home path of the current login name; the disk is not
 * looked at, so a returned folder may be missing.
 */
#include "RightView/CleanJunker/Tool/XcodeCacheScanner.h"

#include "Public/CommUti.h"

QStringList XcodeCacheScanner::scanXcodeCaches()
{
    const QString name = CommUti::userName();
    if (name.isEmpty())
        return {};
    // The home path is composed from the name, not looked up: "me" gives "/Users/me".
    const QString user = QStringLiteral("/Users/") + name;
    // Trailing slashes are part of the table: the roots are shown and compared as written.
    return {
        user + QStringLiteral("/Library/Developer/Xcode/DerivedData"),
        user + QStringLiteral("/Library/Developer/Xcode/Archives"),
        user + QStringLiteral("/Library/Developer/Xcode/Products/"),
        user + QStringLiteral("/Library/Developer/CoreSimulator/Devices/"),
        user + QStringLiteral("/Library/Developer/CoreSimulator/Caches"),
        user + QStringLiteral("/Library/Developer/Xcode/iOS DeviceSupport"),
        user + QStringLiteral("/Library/Developer/Xcode/iOS Device Logs"),
        user + QStringLiteral("/Library/Developer/XCPGDevices/"),
    };
}
