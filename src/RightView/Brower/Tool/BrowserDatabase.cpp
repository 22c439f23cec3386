#include "RightView/Brower/Tool/BrowserDatabase.h"

#include "Platform/FileOperations.h"
#include "Platform/PathNames.h"
#include "Platform/PhysicalPath.h"
#include "Platform/PlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

constexpr int busyTimeoutMs = 1000;
// The page cache of a read-only connection, in KiB. A count reads each page of a table once, so a
// cache that holds a whole history gains nothing; filling one takes as much fresh memory from the
// system for every database counted (given back when it closes), and touching it costs more than
// the reads.
constexpr int readingCacheKiB = 256;

// Finalizes a prepared statement on every way out.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

// Copies the regular file at source to destination, which must not exist yet.
bool copyRegularFile(FileOperations& files, const QString& source, const QString& destination)
{
    return BrowserDatabase::isDatabaseFile(files, source) && QFile::copy(source, destination);
}

} // namespace

BrowserDatabase::~BrowserDatabase()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool BrowserDatabase::isDatabaseFile(FileOperations& files, const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    ItemStatus status;
    return files.itemStatus(path, &status, nullptr) && S_ISREG(status.mode);
}

bool BrowserDatabase::usesWriteAheadLog(const QString& path)
{
    // Bytes 18 and 19 of the header: the file format's write and read versions, 2 in WAL mode.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && (header.at(18) == 2 || header.at(19) == 2);
}

std::unique_ptr<BrowserDatabase> BrowserDatabase::open(const QString& path, bool writable)
{
    // No SQLITE_OPEN_CREATE and no SQLITE_OPEN_URI: a missing file is never made, and a name
    // beginning with "file:" is a name like any other.
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (!writable) {
        const QByteArray cacheSize = "PRAGMA cache_size = -" + QByteArray::number(readingCacheKiB);
        sqlite3_exec(db, cacheSize.constData(), nullptr, nullptr, nullptr);
    }
    std::unique_ptr<BrowserDatabase> database(new BrowserDatabase);
    database->m_db = db;
    database->m_openedPath = path;
    return database;
}

std::unique_ptr<BrowserDatabase> BrowserDatabase::openCopyOf(FileOperations& files, const QString& path)
{
    // A folder of the copy's own (mode 0700) in the user's temporary folder, removed with the copy.
    // It is made at its physical path: the copy is opened, as every database is, through no link
    // at all, and the temporary folder may be reached through one (/var leads into /private/var
    // on a Mac). Resolving the parent once is enough: the folder made in it is our own and new.
    const QString temporary =
        QFile::decodeName(PhysicalPath::resolvedPath(QFile::encodeName(PlatformFolders::perUserTemporaryDirectory())));
    if (temporary.isEmpty())
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(temporary + QStringLiteral("/browser-db-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    const QString copy = folder->filePath(QStringLiteral("tamsel_back_") + PathNames::lastComponent(path));
    if (!copyRegularFile(files, path, copy))
        return nullptr;
    // The log and its index belong to the database: without them the copy would miss what is
    // not yet written back. They may not exist.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        copyRegularFile(files, path + suffix, copy + suffix);
    std::unique_ptr<BrowserDatabase> database = open(copy, false);
    if (database)
        database->m_copyFolder = std::move(folder);
    return database;
}

std::unique_ptr<BrowserDatabase> BrowserDatabase::openForReading(FileOperations& files, const QString& path)
{
    if (!isDatabaseFile(files, path))
        return nullptr;
    return usesWriteAheadLog(path) ? openCopyOf(files, path) : open(path, false);
}

std::unique_ptr<BrowserDatabase> BrowserDatabase::openCopy(FileOperations& files, const QString& path)
{
    return isDatabaseFile(files, path) ? openCopyOf(files, path) : nullptr;
}

std::unique_ptr<BrowserDatabase> BrowserDatabase::openForWriting(FileOperations& files, const QString& path)
{
    return isDatabaseFile(files, path) ? open(path, true) : nullptr;
}

std::optional<int> BrowserDatabase::firstValue(const QString& sql)
{
    Statement statement;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement.statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    if (sqlite3_step(statement.statement) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int(statement.statement, 0);
}

std::optional<qint64> BrowserDatabase::sumOfFirstColumn(const QString& sql)
{
    Statement statement;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement.statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    qint64 sum = 0;
    while (sqlite3_step(statement.statement) == SQLITE_ROW)
        sum += sqlite3_column_int64(statement.statement, 0);
    return sum;
}

bool BrowserDatabase::runEach(const QStringList& statements)
{
    const bool inTransaction = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    bool allRan = inTransaction;
    for (const QString& sql : statements) {
        Statement statement;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement.statement, nullptr) != SQLITE_OK
            || sqlite3_step(statement.statement) != SQLITE_DONE)
            allRan = false;
    }
    if (inTransaction && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        allRan = false;
    }
    return allRan;
}
