#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// A generated tree of folders and files for the benchmarks: the folders are spread over up to 100
// top-level folders, and the files round-robin over every folder. File sizes vary from 0 to 8191
// bytes; the files are sparse, so making the tree writes almost nothing to the disk.
//
// The caches shape holds the same files (names and sizes) in the same number of folders, laid out as
// a user's ~/Library/Caches: one folder per installed application, named by its bundle identifier,
// each with nested caches ("Cache", "fsCachedData", "GPUCache", with two-hex-digit folders below).
class BenchTree
{
public:
    BenchTree() = delete;

    // Creates the tree in root, which must be an existing empty folder. Answers the sum of the
    // files' sizes, or nothing when a folder or file could not be made.
    static std::optional<quint64> create(const QString& root, int folders, int files);

    // The caches shape in caches (made when missing), and for each of the `applications`
    // applications, when bundles is not empty, a bundle there ("App000.app", identifier
    // "com.example.app000") whose caches folder it is, so that the junk scan files them under
    // installed applications. Answers the files' bytes, or nothing when something could not be made.
    static std::optional<quint64> createCaches(const QString& caches, const QString& bundles, int applications,
                                               int folders, int files);
    // A home folder's caches folder and its applications folder.
    static QString cachesFolder(const QString& home);
    static QString applicationsFolder(const QString& home);

    // Removes root and everything in it (rm -rf); answers whether it is gone.
    static bool remove(const QString& root);

    // The middle value of the timings of the rounds (at least one).
    static double median(std::vector<double> values);

    // The folder the benchmarks work in: the first argument, else the build folder.
    static QByteArray baseFolder(int argc, char** argv);
    // A fresh folder "<prefix>-XXXXXX" in base; "" (after saying why) when it cannot be made.
    static QString makeWorkFolder(const QByteArray& base, const char* prefix);
    // create() after saying what it makes; when it fails, says so and removes cleanup.
    static std::optional<quint64> createAnnounced(const QString& root, int folders, int files,
                                                  const QString& cleanup);
    // createCaches() after saying what it makes; when it fails, says so and removes cleanup.
    static std::optional<quint64> createCachesAnnounced(const QString& caches, const QString& bundles,
                                                        int applications, int folders, int files,
                                                        const QString& cleanup);
    // Runs `du` with arguments once: answers the milliseconds it took and sets *failed when it did
    // not run or failed.
    static double timeDu(const QStringList& arguments, bool* failed);
};
