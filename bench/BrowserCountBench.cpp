// Times the browser page's scan (discovery and every count and size of every category) of 10
// Chrome profiles, each with 100,000 visits and pages in its history, against the `sqlite3` tool
// running the same "select count(*)" statements on the same databases, with a warm cache, and prints
// both figures and their ratio.
//
//   BrowserCountBench [folder]   the profiles are made in a new folder inside folder (default: the
//                                build folder) and removed afterwards

#include "BenchTree.h"

#include "Platform/FileOperations.h"
#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "RightView/Brower/Tool/BrowserScanner.h"
#include "RightView/Brower/Tool/ToGetDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int Profiles = 10;
constexpr int HistoryRows = 100000;
constexpr int Rounds = 5;

bool run(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "sqlite: %s\n", message ? message : "?");
    sqlite3_free(message);
    return false;
}

bool makeDatabase(const QString& path, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && run(db, sql.constData());
    sqlite3_close(db);
    return made;
}

// One profile as Chrome lays it out, with its history filled.
bool makeProfile(const QString& folder)
{
    QDir().mkpath(folder + "/Sessions");
    const QByteArray rows = QByteArray::number(HistoryRows);
    const QByteArray history =
        "CREATE TABLE urls (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, visit_count INTEGER DEFAULT 0 NOT NULL, last_visit_time INTEGER NOT NULL);"
        "CREATE TABLE visits (id INTEGER PRIMARY KEY, url INTEGER NOT NULL, visit_time INTEGER NOT NULL, transition INTEGER DEFAULT 0 NOT NULL);"
        "CREATE TABLE visit_source (id INTEGER PRIMARY KEY, source INTEGER NOT NULL);"
        "CREATE TABLE downloads (id INTEGER PRIMARY KEY, guid VARCHAR NOT NULL, target_path LONGVARCHAR NOT NULL);"
        "CREATE TABLE downloads_url_chains (id INTEGER NOT NULL, chain_index INTEGER NOT NULL, url LONGVARCHAR NOT NULL);"
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows + ") "
        "INSERT INTO urls (id, url, title, last_visit_time) SELECT i, 'https://site' || i || '.example/', 'Page ' || i, i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows + ") "
        "INSERT INTO visits (url, visit_time) SELECT i, i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO downloads (guid, target_path) SELECT 'g' || i, '/Users/bench/Downloads/' || i FROM n;"
        "COMMIT;";
    const QByteArray cookies =
        "CREATE TABLE cookies (creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO cookies SELECT i, '.site' || i || '.example', 'id', 'v' FROM n;";
    const QByteArray logins =
        "CREATE TABLE logins (origin_url VARCHAR NOT NULL, username_value VARCHAR, password_value BLOB);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO logins SELECT 'https://site' || i || '.example/', 'bench', x'00' FROM n;";
    QFile session(folder + "/Sessions/Session_1");
    return makeDatabase(folder + "/History", history) && makeDatabase(folder + "/Cookies", cookies)
           && makeDatabase(folder + "/Login Data", logins) && session.open(QIODevice::WriteOnly)
           && session.write(QByteArray(64 * 1024, 's')) > 0;
}

// The same counts with the sqlite3 tool: one run per database, as a user would type them.
double timeSqlite3(const QStringList& profiles, bool* failed)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& profile : profiles) {
        const struct {
            const char* file;
            const char* statements;
        } runs[] = {{"History", "select count(*) from visits; select count(*) from downloads;"},
                    {"Cookies", "select count(*) from cookies;"},
                    {"Login Data", "select count(*) from logins;"}};
        for (const auto& each : runs) {
            const ProcessResult result = runProcess(QStringLiteral("sqlite3"),
                                                    {"-readonly", profile + "/" + each.file, each.statements});
            if (!result.started || result.exitCode != 0)
                *failed = true;
        }
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString root = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "browser-bench");
    if (root.isEmpty())
        return 1;
    qputenv("HOME", QFile::encodeName(root));
    std::printf("making %d Chrome profiles with %d history rows each in %s\n", Profiles, HistoryRows, qPrintable(root));
    QDir().mkpath(root + "/Applications/Google Chrome.app/Contents");
    QDir().mkpath(root + "/Library/Preferences");
    PropertyList::writeFile(root + "/Applications/Google Chrome.app/Contents/Info.plist",
                            QVariantMap{{"CFBundleIdentifier", "com.google.Chrome"}});
    QStringList profiles;
    for (int i = 1; i <= Profiles; ++i) {
        const QString profile = root + QStringLiteral("/Library/Application Support/Google/Chrome/Profile %1").arg(i);
        if (!makeProfile(profile)) {
            BenchTree::remove(root);
            return 1;
        }
        profiles.append(profile);
    }
    UserDefaults defaults(root + "/Library/Preferences/bench-defaults.plist");
    UserDefaults::setStandardUserDefaults(&defaults);
    for (quint64 type = 0; type <= 3; ++type)
        defaults.setObject(ToGetDB::authKeyForDataType(type), true);

    BrowserCleanerServices services;
    services.applicationPaths = {root + "/Applications"};
    services.userFolder = root;
    services.loginName = QStringLiteral("bench");
    services.historyTempPath = QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/HistoryTemp.plist");
    services.database = std::make_shared<ToGetDB>(defaults, FileOperations::shared());
    services.files = &FileOperations::shared();
    BrowserScanner scanner(services);

    bool failed = false;
    // Warm the cache with one pass of each.
    qsizetype entries = scanner.getBrowserArr().browserArr.size();
    timeSqlite3(profiles, &failed);

    std::vector<double> scanMs;
    std::vector<double> sqliteMs;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const BrowserScanner::Result result = scanner.getBrowserArr();
        scanMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        entries = result.browserArr.size();
        if (entries != Profiles || result.browserArr.first()->chrArr.isEmpty())
            failed = true;
        sqliteMs.push_back(timeSqlite3(profiles, &failed));
    }
    UserDefaults::setStandardUserDefaults(nullptr);
    BenchTree::remove(root);

    const double scan = BenchTree::median(scanMs);
    const double sqlite = BenchTree::median(sqliteMs);
    std::printf("browser scan:       %.1f ms (median of %d), %lld entries\n", scan, Rounds, static_cast<long long>(entries));
    std::printf("sqlite3 counts:     %.1f ms (median of %d)%s\n", sqlite, Rounds, failed ? " (something failed)" : "");
    std::printf("ratio scan / sqlite3: %.2f (target: at most 2.00)\n", scan / sqlite);
    return failed ? 1 : 0;
}
