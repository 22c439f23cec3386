#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class BrowserDatabase;
class FileOperations;
class RemovalDoor;

// Where a Chromium-family browser keeps the data of its default profile, and generic operations on
// such data: opening a database (from a private copy while the browser runs), listing a folder's
// items as plain records, and deleting such items. The subclasses give the paths.
//
// Item records hold "isDirectory" (bool), "itemName" (the text after the last "/" of the path),
// "path" and "totalSubNum" (1).
class BaseBrowerManager
{
public:
    virtual ~BaseBrowerManager() = default;

    virtual QString getBrowserDefaultPath() const = 0;
    virtual QString getBrowserDefaultTypeString() const = 0;
    virtual QString getBundleIdentifier() const { return QString(); }
    // The Chromium layout inside the profile folder; the cache folder is each browser's own.
    virtual QString getHistoryDBPath() const { return getBrowserDefaultPath() + QStringLiteral("/History"); }
    virtual QString getCookiesDBPath() const { return getBrowserDefaultPath() + QStringLiteral("/Cookies"); }
    virtual QString getPasswordDBPath() const { return getBrowserDefaultPath() + QStringLiteral("/Login Data"); }
    virtual QString getCachePath() const = 0;
    virtual QString getLocalStoragePath() const { return getBrowserDefaultPath() + QStringLiteral("/Local Storage"); }
    virtual QString getSessionPath() const { return getBrowserDefaultPath(); }

    // The user's home folder.
    static QString getUserHomeDirectory();

    // The database at path, opened for reading (BrowserDatabase::openForReading); nothing when it
    // is missing or cannot be opened. Closing is dropping the object (closeDatabase).
    static std::unique_ptr<BrowserDatabase> openDatabaseAtPath(FileOperations& files, const QString& path);
    static void closeDatabase(std::unique_ptr<BrowserDatabase>& database);

    // The database at path for reading: while the browser runs, always from a private copy with
    // its "-wal" and "-shm" files (removed when the connection is dropped), else as
    // openDatabaseAtPath. Nothing when there is no database file or it cannot be opened.
    std::unique_ptr<BrowserDatabase> getReadableDBByPath(FileOperations& files, const QString& path, bool running) const;

    // The text after the last "/" (the path itself when it holds none).
    static QString getFileNameByPath(const QString& path);
    // The item record of what is at path (a link described as itself); nothing when nothing is there.
    static std::optional<QVariantMap> getItemDataByPath(FileOperations& files, const QString& path);
    // The items below the folder at path, depth first, symbolic links left out: level -1 walks
    // every level, otherwise items at that level are listed but not entered; scanApp leaves
    // bundles unentered. An item is listed when it is a file, or a folder with includeDirectory,
    // or deletable by the user.
    static QList<QVariantMap> getPrivacyItemArrayByPath(FileOperations& files, const QString& path, qint64 fileLevel,
                                                        bool scanApp, bool includeDirectory);
    // Removes each record's path that the user may delete (as files tells), through the door (its Quick mode).
    // Answers whether no removal failed; skipped paths are no failures.
    static bool cleanPrivacyFileArray(const QList<QVariantMap>& items, RemovalDoor& door, FileOperations& files);
};
