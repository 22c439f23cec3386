// Times the related-files search of one application (RelatedAppFilesScanner::
// relatedFilesToApplicationAtPath and the size of what it found, as the uninstaller's list does for
// each row) against `du -s` over the Library folders it searches, in a generated home folder whose
// Library is full of other applications' files (about 160,000 files), warm cache. The search lists
// those folders; it walks only the bundle and what belongs to the application. Prints both
// medians and their ratio.
//
//   RelatedFilesBench [folder]   the home folder is made in a new folder inside folder (default:
//                                the build folder) and removed afterwards
#include "BenchTree.h"

#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"
#include "Public/ProgramServices.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rounds = 7;
// Other applications' data in each searched Library folder.
constexpr int OtherFolders = 2000;
constexpr int OtherFiles = 20000;
// What belongs to the application.
constexpr int OwnFolders = 100;
constexpr int OwnFiles = 2000;

const char* const LibraryFolders[] = {"Caches", "Application Support", "Logs", "Preferences",
                                      "Saved Application State", "Containers", "LaunchAgents", "Application Scripts"};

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

// The home folder: the Library folders full of other data, and the application with a nested helper,
// a plug-in and its own files in several of them. Answers the folders du measures.
std::optional<QStringList> makeHome(const QString& home, QString* app)
{
    QStringList searched;
    for (const char* folder : LibraryFolders) {
        const QString path = home + QStringLiteral("/Library/") + QLatin1String(folder);
        if (!QDir().mkpath(path) || !BenchTree::createAnnounced(path, OtherFolders, OtherFiles, home))
            return std::nullopt;
        searched.append(path);
    }
    *app = home + QStringLiteral("/Applications/Bench Target.app");
    const QString caches = home + QStringLiteral("/Library/Caches/com.bench.target");
    const QString support = home + QStringLiteral("/Library/Application Support/Bench Target");
    const bool made = writeBundle(*app, QStringLiteral("Bench Target"), QStringLiteral("com.bench.target"))
        && writeBundle(*app + QStringLiteral("/Contents/MacOS/Helper.app"), QStringLiteral("Helper"),
                       QStringLiteral("com.bench.target.helper"))
        && writeBundle(*app + QStringLiteral("/Contents/PlugIns/Share.appex"), QStringLiteral("Share"),
                       QStringLiteral("com.bench.target.share"))
        && writeFile(*app + QStringLiteral("/Contents/MacOS/Bench Target"), 200000)
        && QDir().mkpath(caches) && BenchTree::create(caches, OwnFolders, OwnFiles)
        && QDir().mkpath(support) && BenchTree::create(support, OwnFolders / 2, OwnFiles / 2)
        && writeFile(home + QStringLiteral("/Library/Preferences/com.bench.target.plist"), 4000)
        && writeFile(home + QStringLiteral("/Library/Preferences/com.bench.target.helper.plist"), 1000)
        && writeFile(home + QStringLiteral("/Library/Logs/BenchTarget.log"), 30000)
        && QDir().mkpath(home + QStringLiteral("/Library/Containers/com.bench.target.share/Data"));
    if (!made)
        return std::nullopt;
    return searched;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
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
    const RelatedFilesFolders folders{home, home + QStringLiteral("/Users/Shared")};
    const ProgramServices program;
    FileOperations& fileOperations = *program.services().files;

    QStringList duArguments{QStringLiteral("-s"), QStringLiteral("--")};
    duArguments += *searched;
    // Warm the cache with one pass of each.
    runProcess(QStringLiteral("du"), duArguments);
    qsizetype found = 0;
    QString size;
    std::vector<double> searchMs;
    std::vector<double> duMs;
    bool duFailed = false;
    for (int round = 0; round <= Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const YbAppItemList files =
            RelatedAppFilesScanner::relatedFilesToApplicationAtPath(fileOperations, app, folders).value_or(YbAppItemList());
        size = RelatedAppFilesScanner::sizeOfRelatedItems(files);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        found = files.size();
        if (round == 0)
            continue; // the warming pass
        searchMs.push_back(ms);
        duMs.push_back(BenchTree::timeDu(duArguments, &duFailed));
    }
    BenchTree::remove(home);

    const double searchTime = BenchTree::median(searchMs);
    const double duTime = BenchTree::median(duMs);
    std::printf("related-files search: %.1f ms (median of %d), %lld records, %s\n", searchTime, Rounds,
                static_cast<long long>(found), qPrintable(size));
    std::printf("du -s over the %lld Library folders searched: %.1f ms (median of %d)%s\n",
                static_cast<long long>(searched->size()), duTime, Rounds, duFailed ? " (du failed)" : "");
    std::printf("ratio search / du -s: %.3f (target: below 0.2)\n", searchTime / duTime);
    // The bundle, the helper, its preference file, then the application's five own entries.
    return found == 8 && !duFailed ? 0 : 1;
}
