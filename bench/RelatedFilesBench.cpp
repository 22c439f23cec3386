// Times the related-files search of one application as the uninstaller's list does for a row
// (RelatedAppFilesScanner::relatedFilesToApplicationAtPath and the size of what it found) beside
// `find` doing the same work as a whole process: one level of the same folders listed with the same
// name tests (each key and its form without blanks, alone and with ".plist", ".savedstate", ".log"
// or ".cache", in any case; the applications in the bundle's Contents/MacOS), and what it found
// sized by `du -sbl` together with the bundle (`find ... -exec du -sbl -- <bundle> {} +`; -l sizes
// the nested helper on its own too, as the search does). The listing alone (`find ... -print0`) is a
// second figure. Both sides must find the same entries.
//
// The home folder's Library folders hold many other applications' entries, as a used Mac's do; the
// application has a nested helper, a plug-in and its own files in several of them. Warm cache. The
// contenders take turns (BenchRounds, the order rotated each round): the search in this process
// (a later search, as when the list sizes a row), the first search in a fresh process, and the two
// peers. Prints the medians and the ratios ours / peer.
//
//   RelatedFilesBench [folder]   the home folder is made in a new folder inside folder (default:
//                                the build folder) and removed afterwards
#include "BenchRun.h"
#include "BenchTree.h"

#include "Platform/PropertyList.h"
#include "Program/ProgramServices.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rounds = 11;
// Other applications' entries directly in each searched folder.
constexpr int OtherEntries = 1500;
// What belongs to the application.
constexpr int OwnFolders = 100;
constexpr int OwnFiles = 2000;
constexpr qsizetype ExpectedRecords = 9;

const char* const ChildMode = "--first-search";

// The folders the search looks in (a used home has every one of them).
const char* const SearchedFolders[] = {"Library/Caches",
                                       "Library/Application Support",
                                       "Downloads",
                                       "Library/Logs",
                                       "Library/Preferences",
                                       "Library/Saved Application State",
                                       "Library/Containers",
                                       "Library/LaunchAgents",
                                       "Library/Application Support/CrashReporter",
                                       "Library/Application Scripts",
                                       "Users/Shared"};

// The names the search looks for, as they stand in the bundle: its name key and identifier, the
// identifiers of the bundles inside it, and the nested helper's own.
const char* const Keys[] = {"Bench Target", "com.bench.target", "com.bench.target.helper", "com.bench.target.share",
                            "Helper"};
const char* const Suffixes[] = {"", ".plist", ".savedstate", ".log", ".cache"};

bool writeBundle(const QString& path, const QString& name, const QString& identifier)
{
    if (!QDir().mkpath(path + QStringLiteral("/Contents/MacOS")))
        return false;
    const QVariantMap info{{QStringLiteral("CFBundleName"), name}, {QStringLiteral("CFBundleIdentifier"), identifier}};
    return PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info);
}

bool writeFile(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'x')) == bytes;
}

// Other applications' entries in folder: folders with a few files and plain files, named as
// applications name them.
bool fillWithOthers(const QString& folder)
{
    for (int i = 0; i < OtherEntries; ++i) {
        const QString name = i % 2 ? QStringLiteral("com.vendor%1.app%2").arg(i % 97).arg(i)
                                   : QStringLiteral("Vendor App %1%2").arg(i).arg(i % 3 ? ".plist" : "");
        const QString path = folder + QLatin1Char('/') + name;
        if (i % 3 == 0) {
            if (!QDir().mkpath(path) || !writeFile(path + QStringLiteral("/data"), 100)
                || !writeFile(path + QStringLiteral("/more"), 300))
                return false;
        } else if (!writeFile(path, 200)) {
            return false;
        }
    }
    return true;
}

// The home folder: the searched folders full of other entries, and the application with a nested
// helper, a plug-in and its own files in several of them. Answers the folders searched.
std::optional<QStringList> makeHome(const QString& home, QString* app)
{
    QStringList searched;
    for (const char* folder : SearchedFolders) {
        const QString path = home + QLatin1Char('/') + QLatin1String(folder);
        if (!QDir().mkpath(path) || !fillWithOthers(path))
            return std::nullopt;
        searched.append(path);
    }
    *app = home + QStringLiteral("/Applications/Bench Target.app");
    const QString library = home + QStringLiteral("/Library");
    const QString caches = library + QStringLiteral("/Caches/com.bench.target");
    const QString support = library + QStringLiteral("/Application Support/Bench Target");
    const bool made = writeBundle(*app, QStringLiteral("Bench Target"), QStringLiteral("com.bench.target"))
        && writeBundle(*app + QStringLiteral("/Contents/MacOS/Helper.app"), QStringLiteral("Helper"),
                       QStringLiteral("com.bench.target.helper"))
        && writeBundle(*app + QStringLiteral("/Contents/PlugIns/Share.appex"), QStringLiteral("Share"),
                       QStringLiteral("com.bench.target.share"))
        && writeFile(*app + QStringLiteral("/Contents/MacOS/Bench Target"), 200000)
        && QDir().mkpath(caches) && BenchTree::create(caches, OwnFolders, OwnFiles)
        && QDir().mkpath(support) && BenchTree::create(support, OwnFolders / 2, OwnFiles / 2)
        && writeFile(library + QStringLiteral("/Preferences/com.bench.target.plist"), 4000)
        && writeFile(library + QStringLiteral("/Preferences/com.bench.target.helper.plist"), 1000)
        && writeFile(library + QStringLiteral("/Logs/BenchTarget.log"), 30000)
        && QDir().mkpath(library + QStringLiteral("/Saved Application State/com.bench.target.savedState"))
        && writeFile(library + QStringLiteral("/Saved Application State/com.bench.target.savedState/data.data"), 5000)
        && QDir().mkpath(library + QStringLiteral("/Containers/com.bench.target.share/Data"));
    if (!made)
        return std::nullopt;
    return searched;
}

// A name as a pattern of find's -iname and -path: the pattern characters taken literally.
QString literalPattern(const QString& name)
{
    QString pattern;
    for (const QChar c : name) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

// find's arguments for the search's listing: one level of the searched folders and of the
// bundle's Contents/MacOS, the entries whose name passes the search's tests.
QStringList findArguments(const QStringList& searched, const QString& app)
{
    const QString macOS = app + QStringLiteral("/Contents/MacOS");
    const QString inMacOS = literalPattern(macOS) + QStringLiteral("/*");
    QStringList arguments = searched;
    arguments << macOS << QStringLiteral("-mindepth") << QStringLiteral("1") << QStringLiteral("-maxdepth")
              << QStringLiteral("1") << QStringLiteral("(") << QStringLiteral("(") << QStringLiteral("-path") << inMacOS
              << QStringLiteral("-name") << QStringLiteral("*.app") << QStringLiteral("-xtype") << QStringLiteral("d")
              << QStringLiteral(")") << QStringLiteral("-o") << QStringLiteral("(") << QStringLiteral("!")
              << QStringLiteral("-path") << inMacOS << QStringLiteral("(");
    QSet<QString> seen;
    for (const char* key : Keys) {
        const QString forms[] = {QLatin1String(key), QString::fromLatin1(key).remove(QLatin1Char(' '))};
        for (const QString& form : forms) {
            for (const char* suffix : Suffixes) {
                const QString name = (form + QLatin1String(suffix)).toLower();
                if (seen.contains(name))
                    continue;
                if (!seen.isEmpty())
                    arguments << QStringLiteral("-o");
                seen.insert(name);
                arguments << QStringLiteral("-iname") << literalPattern(name);
            }
        }
    }
    arguments << QStringLiteral(")") << QStringLiteral(")") << QStringLiteral(")");
    return arguments;
}

struct Search {
    double ms = 0;
    YbAppItemList records;
    QString size;
};

Search searchOnce(FileOperations& files, const QString& home, const QString& app)
{
    const RelatedFilesFolders folders{home, home + QStringLiteral("/Users/Shared")};
    Search search;
    QElapsedTimer timer;
    timer.start();
    search.records =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(files, app, folders).value_or(YbAppItemList());
    search.size = RelatedAppFilesScanner::sizeOfRelatedItems(search.records);
    search.ms = double(timer.nsecsElapsed()) / 1e6;
    return search;
}

// The child: one search in a fresh process, its time and record count on standard output.
int firstSearch(const QString& home, const QString& app)
{
    const ProgramServices program;
    const Search search = searchOnce(*program.services().files, home, app);
    std::printf("search-ms %.3f\nrecords %lld\n", search.ms, static_cast<long long>(search.records.size()));
    return 0;
}

QSet<QString> pathsIn(const QByteArray& output, char separator, bool afterTab)
{
    QSet<QString> paths;
    for (const QByteArray& line : output.split(separator)) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = afterTab ? line.indexOf('\t') : -1;
        paths.insert(QFile::decodeName(afterTab ? line.mid(tab + 1) : line));
    }
    return paths;
}

void printDifference(const char* what, const QSet<QString>& ours, const QSet<QString>& theirs)
{
    for (const QString& path : ours - theirs)
        std::fprintf(stderr, "%s: only the search found %s\n", what, qPrintable(path));
    for (const QString& path : theirs - ours)
        std::fprintf(stderr, "%s: only find found %s\n", what, qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], ChildMode) == 0) {
        ::setenv("HOME", argv[2], 1);
        return firstSearch(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    }
    const QString home = BenchTree::makeWorkFolder(BenchTree::baseFolder(argc, argv), "relatedfiles-bench");
    if (home.isEmpty())
        return 1;
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);
    QString app;
    const std::optional<QStringList> searched = makeHome(home, &app);
    if (!searched) {
        std::fprintf(stderr, "cannot make the home folder in %s\n", qPrintable(home));
        BenchTree::remove(home);
        return 1;
    }
    std::printf("home folder with %d other entries in each of %lld searched folders in %s\n", OtherEntries,
                static_cast<long long>(searched->size()), qPrintable(home));
    const ProgramServices program;
    FileOperations& files = *program.services().files;

    const QStringList listArguments = findArguments(*searched, app) << QStringLiteral("-print0");
    const QStringList sizeArguments = findArguments(*searched, app)
        << QStringLiteral("-exec") << QStringLiteral("du") << QStringLiteral("-sbl") << QStringLiteral("--") << app
        << QStringLiteral("{}") << QStringLiteral("+");

    // One warming pass of each, whose findings are compared: the same entries on both sides.
    const Search warm = searchOnce(files, home, app);
    QSet<QString> ours;
    for (const YbAppItemPtr& record : warm.records)
        ours.insert(record->path);
    const ProcessRun listed = BenchRun::runProcess(QStringLiteral("find"), listArguments, true);
    const ProcessRun sized = BenchRun::runProcess(QStringLiteral("find"), sizeArguments, true);
    QSet<QString> ownEntries = ours;
    ownEntries.remove(app);
    const QSet<QString> listedPaths = pathsIn(listed.output, '\0', false);
    const QSet<QString> sizedPaths = pathsIn(sized.output, '\n', true);
    bool same = listed.ok && sized.ok && warm.records.size() == ExpectedRecords;
    if (!listed.ok || !sized.ok)
        std::fprintf(stderr, "find failed\n");
    if (listedPaths != ownEntries) {
        printDifference("listing", ownEntries, listedPaths);
        same = false;
    }
    if (sizedPaths != ours) {
        printDifference("listing and sizes", ours, sizedPaths);
        same = false;
    }
    if (warm.records.size() != ExpectedRecords)
        std::fprintf(stderr, "the search found %lld records, not %lld\n", static_cast<long long>(warm.records.size()),
                     static_cast<long long>(ExpectedRecords));
    if (!same) {
        BenchTree::remove(home);
        return 1;
    }
    std::printf("both find the same %lld entries (the bundle and %lld found in the folders); search's size %s\n",
                static_cast<long long>(ours.size()), static_cast<long long>(ownEntries.size()), qPrintable(warm.size));

    const QString later = QStringLiteral("search, later in the process");
    const QString first = QStringLiteral("search, first in a fresh process");
    const QString findSized = QStringLiteral("find -exec du -sbl (listed and sized)");
    const QString findListed = QStringLiteral("find -print0 (listed only)");
    BenchRounds rounds;
    rounds.add(later, [&]() -> std::optional<double> {
        const Search search = searchOnce(files, home, app);
        if (search.records.size() != ExpectedRecords)
            return std::nullopt;
        return search.ms;
    });
    rounds.add(first, [&]() -> std::optional<double> {
        const ProcessRun child = BenchRun::runSelf({QString::fromLatin1(ChildMode), home, app});
        if (!child.ok || BenchRun::field(child.output, "records") != double(ExpectedRecords))
            return std::nullopt;
        return BenchRun::field(child.output, "search-ms");
    });
    rounds.add(findSized, [&]() -> std::optional<double> {
        const ProcessRun run = BenchRun::runProcess(QStringLiteral("find"), sizeArguments);
        return run.ok ? std::optional<double>(run.ms) : std::nullopt;
    });
    rounds.add(findListed, [&]() -> std::optional<double> {
        const ProcessRun run = BenchRun::runProcess(QStringLiteral("find"), listArguments);
        return run.ok ? std::optional<double>(run.ms) : std::nullopt;
    });
    const bool ran = rounds.run(Rounds);
    BenchTree::remove(home);
    if (!ran)
        return 1;
    rounds.print();
    const double laterMs = rounds.median(later);
    const double firstMs = rounds.median(first);
    std::printf("ratio later search / find -exec du -sbl: %.2f (target: at most 1.00)\n",
                laterMs / rounds.median(findSized));
    std::printf("ratio first search / find -exec du -sbl: %.2f (target: at most 1.00)\n",
                firstMs / rounds.median(findSized));
    std::printf("ratio later search / find -print0:      %.2f\n", laterMs / rounds.median(findListed));
    return 0;
}
