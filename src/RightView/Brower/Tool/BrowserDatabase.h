#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class FileOperations;
class QTemporaryDir;
struct sqlite3;

// One open connection to a browser's SQLite database, closed with the object.
//
// A browser's database is opened only when it is a file that exists at an absolute path, never
// through a symbolic link, never created, and never with a "file:" name read as a URI. Reading
// writes nothing into the browser's folder: a database in rollback-journal mode is opened
// read-only where it is; one in write-ahead-log mode (which SQLite would give a "-wal" and "-shm"
// beside it even for reading) is read from a copy. Copies, with the "-wal" and "-shm" files that
// belong to the database, are made in a folder of their own (mode 0700) inside the user's
// temporary folder (at its physical path, so the copy too is opened through no link), opened
// read-only and removed with the connection, whatever happens: nothing of a count or a clean is
// left there.
class BrowserDatabase
{
public:
    ~BrowserDatabase();
    BrowserDatabase(const BrowserDatabase&) = delete;
    BrowserDatabase& operator=(const BrowserDatabase&) = delete;

    // For counting: read-only, in place or from a copy as described above. Nothing when the path
    // is not absolute, no regular file is there, or it cannot be opened or copied.
    // files tells whether the database file is there.
    static std::unique_ptr<BrowserDatabase> openForReading(FileOperations& files, const QString& path);
    // Always from a copy named "tamsel_back_" + the database's name (the browser may be running).
    static std::unique_ptr<BrowserDatabase> openCopy(FileOperations& files, const QString& path);
    // For deleting rows: read-write in place, waiting up to a second for a lock.
    static std::unique_ptr<BrowserDatabase> openForWriting(FileOperations& files, const QString& path);

    // Whether a regular file (not a link) is at the absolute path.
    static bool isDatabaseFile(FileOperations& files, const QString& path);
    // Whether the database file's header says it is in write-ahead-log mode.
    static bool usesWriteAheadLog(const QString& path);

    // Runs the statement and answers the first column of its first row; nothing when it does not
    // prepare or yields no row.
    std::optional<int> firstValue(const QString& sql);
    // Runs the statement and adds up the first column of every row; nothing when it does not
    // prepare.
    std::optional<qint64> sumOfFirstColumn(const QString& sql);
    // Runs the statements in order inside one transaction; one that fails (a missing table) is
    // passed over. Answers whether every one of them ran.
    bool runEach(const QStringList& statements);

    // The file that is open: the database itself, or its copy.
    const QString& openedPath() const { return m_openedPath; }

private:
    BrowserDatabase() = default;
    static std::unique_ptr<BrowserDatabase> open(const QString& path, bool writable);
    static std::unique_ptr<BrowserDatabase> openCopyOf(FileOperations& files, const QString& path);

    sqlite3* m_db = nullptr;
    QString m_openedPath;
    std::unique_ptr<QTemporaryDir> m_copyFolder;
};
