// Times the browser page's scan (discovery, and every count and size of every category) of 10
// Chrome profiles, each with 100,000 visits and pages in its history, beside one `sqlite3` process
// that does the same counts on the same databases: for each profile, the history's visits and
// downloads, the cookies and the saved logins, each database opened read-only in turn
// (".open --readonly"), as the page's counts open them. The counts of both sides are checked equal.
// The page also sizes each profile's Sessions folder and looks for its other data folders; the
// peer does not (a few small looks beside the counts).
//
// Warm cache. The contenders take turns (BenchRounds, the order rotated each round): the scan in
// this process (a later scan), the first scan in a fresh process and the peer as a whole process.
// Prints the medians and the ratios ours / peer.
//
//   BrowserCountBench [folder]   the profiles are made in a new folder inside folder (default: the
//                                build folder) and removed afterwards

#include "BenchRun.h"
#include "BenchTree.h"

#include "Platform/FileOperations.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "RightView/Brower/Tool/BrowserScanner.h"
#include "RightView/Brower/Tool/ToGetDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int Profiles = 10;
constexpr int HistoryRows = 100000;
constexpr int Rounds = 7;
const char* const ChildMode = "--first-scan";

// The counts of one profile, in the page's category names.
using Counts = std::map<QString, qint64>;
// Each profile's counts by its folder.
using AllCounts = std::map<QString, Counts>;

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

QByteArray rowsOf(const char* table, int count, const char* insert)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(count)
           + ") INSERT INTO " + table + insert + " FROM n;";
}

// Profile number (from 1) as Chrome lays it out, with its history filled; each profile's counts
// differ, so a count taken from the wrong file shows.
bool makeProfile(const QString& folder, int number)
{
    QDir().mkpath(folder + "/Sessions");
    const QByteArray history =
        "CREATE TABLE urls (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, visit_count INTEGER DEFAULT 0 NOT NULL, last_visit_time INTEGER NOT NULL);"
        "CREATE TABLE visits (id INTEGER PRIMARY KEY, url INTEGER NOT NULL, visit_time INTEGER NOT NULL, transition INTEGER DEFAULT 0 NOT NULL);"
        "CREATE TABLE visit_source (id INTEGER PRIMARY KEY, source INTEGER NOT NULL);"
        "CREATE TABLE downloads (id INTEGER PRIMARY KEY, guid VARCHAR NOT NULL, target_path LONGVARCHAR NOT NULL);"
        "CREATE TABLE downloads_url_chains (id INTEGER NOT NULL, chain_index INTEGER NOT NULL, url LONGVARCHAR NOT NULL);"
        "BEGIN;"
        + rowsOf("urls", HistoryRows + number, " (id, url, title, last_visit_time) SELECT i, 'https://site' || i || '.example/', 'Page ' || i, i")
        + rowsOf("visits", HistoryRows + number, " (url, visit_time) SELECT i, i")
        + rowsOf("downloads", 500 + number, " (guid, target_path) SELECT 'g' || i, '/Users/bench/Downloads/' || i")
        + "COMMIT;";
    const QByteArray cookies =
        "CREATE TABLE cookies (creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL);"
        + rowsOf("cookies", 5000 + number, " SELECT i, '.site' || i || '.example', 'id', 'v'");
    const QByteArray logins =
        "CREATE TABLE logins (origin_url VARCHAR NOT NULL, username_value VARCHAR, password_value BLOB);"
        + rowsOf("logins", 200 + number, " SELECT 'https://site' || i || '.example/', 'bench', x'00'");
    QFile session(folder + "/Sessions/Session_1");
    return makeDatabase(folder + "/History", history) && makeDatabase(folder + "/Cookies", cookies)
           && makeDatabase(folder + "/Login Data", logins) && session.open(QIODevice::WriteOnly)
           && session.write(QByteArray(64 * 1024, 's')) > 0;
}

QString profileFolder(const QString& root, int number)
{
    return root + QStringLiteral("/Library/Application Support/Google/Chrome/Profile %1").arg(number);
}

bool makeRoot(const QString& root)
{
    QDir().mkpath(root + "/Applications/Google Chrome.app/Contents");
    QDir().mkpath(root + "/Library/Preferences");
    if (!PropertyList::writeFile(root + "/Applications/Google Chrome.app/Contents/Info.plist",
                                 QVariantMap{{"CFBundleIdentifier", "com.google.Chrome"}}))
        return false;
    for (int i = 1; i <= Profiles; ++i) {
        if (!makeProfile(profileFolder(root, i), i))
            return false;
    }
    return true;
}

// The page's scanner over the profiles in root, every count allowed, as the page makes it.
struct Page {
    explicit Page(const QString& root) : defaults(root + "/Library/Preferences/bench-defaults.plist")
    {
        for (quint64 type = 0; type <= 3; ++type)
            defaults.setObject(ToGetDB::authKeyForDataType(type), true);
        BrowserCleanerServices services;
        services.applicationPaths = {root + "/Applications"};
        services.userFolder = root;
        services.loginName = QStringLiteral("bench");
        services.historyTempPath = QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/HistoryTemp.plist");
        services.database = std::make_shared<ToGetDB>(defaults, files, ToGetDB::Ask());
        services.files = &files;
        scanner = std::make_unique<BrowserScanner>(services);
    }
    UserDefaults defaults;
    LinuxFileOperations files;
    std::unique_ptr<BrowserScanner> scanner;
};

// The counts the page shows ("%d项"), by profile folder.
AllCounts countsShown(const BrowserScanner::Result& result)
{
    AllCounts all;
    for (const BrowerObjPtr& entry : result.browserArr) {
        Counts& counts = all[entry->profilePath];
        for (const BrowerObjPtr& category : entry->chrArr) {
            if (category->sizeKind == BrowerObj::SizeKind::Count)
                counts[category->name] = QString(category->size).remove(QStringLiteral("项")).toLongLong();
        }
    }
    return all;
}

struct Scan {
    double ms = 0;
    AllCounts counts;
};

Scan scanOnce(BrowserScanner& scanner)
{
    Scan scan;
    QElapsedTimer timer;
    timer.start();
    const BrowserScanner::Result result = scanner.getBrowserArr();
    scan.ms = double(timer.nsecsElapsed()) / 1e6;
    scan.counts = countsShown(result);
    return scan;
}

// The child: one scan in a fresh process, its time and the number of counts on standard output.
int firstScan(const QString& root)
{
    Page page(root);
    const Scan scan = scanOnce(*page.scanner);
    size_t counts = 0;
    for (const auto& [profile, profileCounts] : scan.counts)
        counts += profileCounts.size();
    std::printf("scan-ms %.3f\ncounts %zu\n", scan.ms, counts);
    return 0;
}

// The peer's statements, in the order they print their counts: per profile, each database opened
// read-only and counted.
struct PeerCount {
    QString profile;
    QString category;
};

QStringList peerArguments(const QStringList& profiles, std::vector<PeerCount>* order)
{
    QStringList arguments{QStringLiteral("-bail"), QStringLiteral(":memory:")};
    const struct {
        const char* file;
        std::vector<std::pair<const char*, const char*>> counts; // category, statement
    } databases[] = {{"History",
                      {{"Browsing History", "select count(*) from visits;"},
                       {"Downloads History", "select count(*) from downloads;"}}},
                     {"Cookies", {{"Cookies", "select count(*) from cookies;"}}},
                     {"Login Data", {{"Save Password", "select count(*) from logins;"}}}};
    for (const QString& profile : profiles) {
        for (const auto& database : databases) {
            arguments << QStringLiteral(".open --readonly '%1/%2'").arg(profile, QLatin1String(database.file));
            for (const auto& [category, statement] : database.counts) {
                arguments << QLatin1String(statement);
                order->push_back({profile, QLatin1String(category)});
            }
        }
    }
    return arguments;
}

AllCounts peerCounts(const QByteArray& output, const std::vector<PeerCount>& order)
{
    AllCounts all;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    if (size_t(lines.size()) != order.size())
        return all;
    for (size_t i = 0; i < order.size(); ++i)
        all[order[i].profile][order[i].category] = lines[qsizetype(i)].trimmed().toLongLong();
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildMode) == 0) {
        qputenv("HOME", argv[2]);
        return firstScan(QFile::decodeName(argv[2]));
    }
    const QString root = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "browser-bench");
    if (root.isEmpty())
        return 1;
    if (root.contains(QLatin1Char('\''))) {
        std::fprintf(stderr, "the folder's path may not hold a quote: sqlite3's .open takes it quoted\n");
        BenchTree::remove(root);
        return 1;
    }
    qputenv("HOME", QFile::encodeName(root));
    std::printf("making %d Chrome profiles with %d history rows each in %s\n", Profiles, HistoryRows, qPrintable(root));
    std::fflush(stdout);
    if (!makeRoot(root)) {
        BenchTree::remove(root);
        return 1;
    }
    QStringList profiles;
    for (int i = 1; i <= Profiles; ++i)
        profiles.append(profileFolder(root, i));

    std::vector<PeerCount> order;
    const QStringList arguments = peerArguments(profiles, &order);
    int status = 0;
    {
        Page page(root);
        // One warming pass of each, whose counts are compared: the same counts on both sides.
        const Scan warm = scanOnce(*page.scanner);
        const ProcessRun peer = BenchRun::runProcess(QStringLiteral("sqlite3"), arguments, true);
        const AllCounts theirs = peerCounts(peer.output, order);
        if (!peer.ok || warm.counts != theirs || warm.counts.size() != size_t(Profiles)) {
            std::fprintf(stderr, "the counts differ (or sqlite3 failed): the page has %zu profiles, sqlite3 %zu\n",
                         warm.counts.size(), theirs.size());
            for (const auto& [profile, counts] : warm.counts)
                for (const auto& [category, count] : counts)
                    std::fprintf(stderr, "  page %s %s: %lld, sqlite3 %lld\n", qPrintable(profile),
                                 qPrintable(category), count,
                                 theirs.count(profile) && theirs.at(profile).count(category)
                                     ? theirs.at(profile).at(category)
                                     : -1LL);
            status = 1;
        } else {
            std::printf("both count the same %zu numbers in %d profiles\n", order.size(), Profiles);
            const QString later = QStringLiteral("browser scan, later in the process");
            const QString first = QStringLiteral("browser scan, first in a fresh process");
            const QString sqlite = QStringLiteral("sqlite3, one process, same counts");
            BenchRounds rounds;
            rounds.add(later, [&]() -> std::optional<double> {
                const Scan scan = scanOnce(*page.scanner);
                if (scan.counts != warm.counts)
                    return std::nullopt;
                return scan.ms;
            });
            rounds.add(first, [&]() -> std::optional<double> {
                const ProcessRun child = BenchRun::runSelf({QString::fromLatin1(ChildMode), root});
                if (!child.ok || BenchRun::field(child.output, "counts") != double(order.size()))
                    return std::nullopt;
                return BenchRun::field(child.output, "scan-ms");
            });
            rounds.add(sqlite, [&]() -> std::optional<double> {
                const ProcessRun run = BenchRun::runProcess(QStringLiteral("sqlite3"), arguments);
                return run.ok ? std::optional<double>(run.ms) : std::nullopt;
            });
            if (rounds.run(Rounds)) {
                rounds.print();
                std::printf("ratio later scan / sqlite3: %.2f (target: at most 1.00)\n",
                            rounds.median(later) / rounds.median(sqlite));
                std::printf("ratio first scan / sqlite3: %.2f (target: at most 1.00)\n",
                            rounds.median(first) / rounds.median(sqlite));
            } else {
                status = 1;
            }
        }
    }
    BenchTree::remove(root);
    return status;
}
