#pragma once

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/CandidateFiles.h"
#include "RightView/Duplicate/Tool/FindDuplicateApp.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class algorithm;
class getFileList;
struct AppServices;

// One duplicate scan of a folder, run from start to end on the caller's thread: the walk, the
// bundle pass, then the file pass. Files are duplicates when they hold the same bytes: they have the
// same size, the same CRC-64 of their first KiB and the same CRC-64 of their whole content, and
// their bytes were compared and found equal.
//
// The file pass keeps the candidates small (CandidateFiles) and orders them by size, so a file is
// compared only with files of its size, and a file alone in its size is never read. The work is
// done on a few threads: the first KiB of every file that shares its size, then, for the files that
// also share their first KiB (only these get full records), their bytes compared (each read once,
// its whole-file checksum taken on the way). The groups are then formed in walk order exactly as one
// reference after the other would form them: a reference takes every later file of its content.
//
// Groups are one flat list of runs: a group's duplicates in walk order, then its reference (the
// first of them in the walk). Progress, the current path and the stop may be used from any thread.
class duplicateFind
{
public:
    // What a scan works through. from() gives the program's file system and the user's home
    // folder.
    struct Services {
        ScanFileSystem* fileSystem = nullptr; // required
        int hashThreads = 0; // 0: up to four, as the machine has cores
        QByteArray homeFolder{}; // its Library folder counts as hidden in the walk; none when empty

        static Services from(const AppServices& app);
    };

    explicit duplicateFind(Services services);
    ~duplicateFind();

    void setSearchOption(bool searchHidden, bool searchSystem);
    // Runs the whole scan; nothing when the path is no folder. Logs "findDuplicate result:%d".
    void searchDuplicateFileAtPath(const QString& path, quint64 limittedSize);
    // The scan: YES when it ran (also when stopped); NO when the folder cannot be listed or held no
    // candidate.
    bool _searchDuplicateFile();

    // (bundle progress + file progress) / 2, each 0 to 100.
    quint64 getProgress() const;
    void stopSearch();
    QString getCurrentSearchPath();

    bool getAllDuplicateFile(std::vector<FileItemPtr>& out) const;
    void getAllAppDuplicateDir(std::vector<AppGroup>& out) const;
    // The bundle pass over the given bundle paths.
    bool getDuplicateApp(const std::vector<QByteArray>& paths);

    quint64 fileProgress() const { return m_iProgress.load(); }
    quint64 appProgress() const { return m_iAppProgress.load(); }

private:
    // A file that may be a copy: its place in the walk and its full record.
    struct Member {
        quint32 index;
        FileItemPtr record;
    };
    // Runs step(hasher, i) for every i below count on up to m_hashThreads threads, each with a
    // hashing object of its own, perThread items at least to a thread, moving the progress from
    // base to base + span.
    void runParallel(size_t count, size_t perThread, quint64 base, quint64 span,
                     const std::function<void(algorithm&, size_t)>& step);
    // The first KiB of every candidate that shares its size, then the classes of files of one size
    // and first KiB (in walk order), compared by content.
    std::vector<std::vector<Member>> hashCandidates();
    void setCurrentPath(const QString& path);

    ScanFileSystem& m_fileSystem;
    int m_hashThreads;
    QByteArray m_homeFolder;
    QString m_path;
    CandidateFiles m_candidates;
    std::vector<AppGroup> m_allAppArray;
    std::vector<FileItemPtr> m_newFileArray;
    quint64 m_allFileCount = 0;
    std::atomic<quint64> m_iProgress{0};
    std::atomic<quint64> m_iAppProgress{0};
    quint64 m_limittedSize = 0;
    std::vector<QByteArray> DirectoryArray;
    std::atomic<bool> m_Stop{false};
    bool m_bSearchHiddenFile = false;
    bool m_bSearchSystemDirectory = false;

    // Guards the walker and finder pointers and the current path.
    mutable std::mutex m_lock;
    getFileList* m_fileList = nullptr;
    FindDuplicateApp* m_findDuplicateApp = nullptr;
    QString m_CurrentSearchPath;
};
