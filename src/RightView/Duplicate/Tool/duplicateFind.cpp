/*
 * Finds files with equal bytes below one folder by narrowing in stages: the walk collects
 * candidates, size and then first-KiB checksums split them into classes, and comparing the bytes
 * within each class settles the groups. searchDuplicateFileAtPath drives this on the caller's
 * thread, and runParallel lends worker threads to the two reading stages. The walker and the
 * bundle finder live on the stack of their pass and are published through pointers under m_lock,
 * so that other threads can read path and progress or ask for a stop. The result arrays have no
 * lock and are meant to be read after the search returns.
 */
#include "RightView/Duplicate/Tool/duplicateFind.h"

#include "Platform/Log.h"
#include "Platform/PlatformFolders.h"
#include "Public/AppServices.h"
#include "RightView/Duplicate/Tool/algorithm.h"
#include "RightView/Duplicate/Tool/getFileList.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <thread>

duplicateFind::Services duplicateFind::Services::from(const AppServices& app)
{
    return {app.scanFiles, 0, QFile::encodeName(PlatformFolders::homeDirectory())};
}

// fileSystem is dereferenced at once, so it must not be null. A positive thread count is taken as
// it is; otherwise the core count is held between 1 and 4: 16 cores give 4, and the 0 that
// hardware_concurrency may answer gives 1.
duplicateFind::duplicateFind(Services services)
    : m_fileSystem(*services.fileSystem),
      m_hashThreads(services.hashThreads > 0 ? services.hashThreads
                                             : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u))),
      m_homeFolder(services.homeFolder)
{
}

duplicateFind::~duplicateFind() = default;

void duplicateFind::setSearchOption(bool searchHidden, bool searchSystem)
{
    m_bSearchHiddenFile = searchHidden;
    m_bSearchSystemDirectory = searchSystem;
}

void duplicateFind::searchDuplicateFileAtPath(const QString& path, quint64 limittedSize)
{
    if (!m_fileSystem.status(QFile::encodeName(path), true).isDirectory())
        return;
    m_path = path;
    m_limittedSize = limittedSize;
    const bool result = _searchDuplicateFile();
    m_candidates = CandidateFiles(); // whatever the search ended with, only its groups are kept
    writeLog(QStringLiteral("findDuplicate result:%1").arg(result ? 1 : 0));
}

quint64 duplicateFind::getProgress() const
{
    // The stored value only jumps to 100 once the bundle pass is over, so a live finder's own
    // counter takes its place. With the bundles done and the file pass at 20 the answer is (100 +
    // 20) / 2 = 60.
    quint64 app = m_iAppProgress.load();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_findDuplicateApp)
            app = m_findDuplicateApp->m_Progress();
    }
    return quint32(quint32(app) + quint32(m_iProgress.load())) / 2;
}

void duplicateFind::stopSearch()
{
    // The lock keeps a pass from clearing its pointer and destroying the object between the test
    // and the call.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fileList)
        m_fileList->stopSearch();
    if (m_findDuplicateApp)
        m_findDuplicateApp->setM_StopSearch(true);
    m_Stop.store(true);
}

QString duplicateFind::getCurrentSearchPath()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fileList)
        m_CurrentSearchPath = m_fileList->m_CurrentPath();
    else if (m_findDuplicateApp)
        m_CurrentSearchPath = m_findDuplicateApp->m_CurrentSearchFile();
    return m_CurrentSearchPath;
}

void duplicateFind::setCurrentPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_CurrentSearchPath = path;
}

bool duplicateFind::getAllDuplicateFile(std::vector<FileItemPtr>& out) const
{
    out.insert(out.end(), m_newFileArray.begin(), m_newFileArray.end());
    return true;
}

void duplicateFind::getAllAppDuplicateDir(std::vector<AppGroup>& out) const
{
    out.insert(out.end(), m_allAppArray.begin(), m_allAppArray.end());
}

bool duplicateFind::getDuplicateApp(const std::vector<QByteArray>& paths)
{
    FindDuplicateApp finder(m_fileSystem);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_findDuplicateApp = &finder;
        // A stop made before the pointer was set could not reach this finder, so it is passed on
        // here.
        if (m_Stop.load())
            finder.setM_StopSearch(true);
    }
    const bool result = finder.FindAppInArray(paths, m_allAppArray);
    {
        // Cleared before finder goes out of scope, so no other thread is left with a pointer to a
        // dead object.
        std::lock_guard<std::mutex> lock(m_lock);
        m_findDuplicateApp = nullptr;
    }
    return result;
}

bool duplicateFind::_searchDuplicateFile()
{
    bool walked = false;
    {
        getFileList walker(m_fileSystem);
        walker.setM_bSearchHiddenFile(m_bSearchHiddenFile);
        walker.setM_bSearchSystemDirectory(m_bSearchSystemDirectory);
        walker.setHomeFolder(m_homeFolder);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_fileList = &walker;
            if (m_Stop.load())
                walker.stopSearch();
        }
        walked = walker.getCandidates(m_path, m_candidates, DirectoryArray, m_limittedSize);
        std::lock_guard<std::mutex> lock(m_lock);
        m_fileList = nullptr;
    }

    if (!m_Stop.load() && !DirectoryArray.empty())
        getDuplicateApp(DirectoryArray);
    // Also set when there were no bundles to compare, or the overall progress would stay at half.
    m_iAppProgress.store(100);

    // The bundle pass comes before these tests, so a folder with bundles but no candidate file
    // keeps its bundle groups though the answer is false.
    if (!walked)
        return false;
    if (m_Stop.load())
        return true;
    if (m_candidates.empty())
        return false;

    m_allFileCount = m_candidates.size();
    std::vector<std::vector<Member>> classes = hashCandidates();
    if (m_Stop.load())
        return true;

    // Within a class, a reference (the first of its content in the walk) takes every later file of
    // its content; the groups follow their references' order in the walk.
    struct Found {
        quint32 reference;
        std::vector<FileItemPtr> files; // walk order, the reference first
    };
    std::vector<Found> found;
    std::vector<size_t> byContent;
    for (const std::vector<Member>& members : classes) {
        // The members by content, each content in walk order.
        byContent.resize(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            byContent[i] = i;
        // std::sort is not stable, so the position breaks ties; members arrive in walk order, and
        // a lower position is an earlier file.
        std::sort(byContent.begin(), byContent.end(), [&members](size_t one, size_t other) {
            const quint64 first = members[one].record->contentGroup;
            const quint64 second = members[other].record->contentGroup;
            return first != second ? first < second : one < other;
        });
        for (size_t at = 0; at < byContent.size();) {
            const quint64 content = members[byContent[at]].record->contentGroup;
            size_t end = at + 1;
            while (end < byContent.size() && members[byContent[end]].record->contentGroup == content)
                ++end;
            // Content 0 marks files that were not compared: sharing it says nothing about their
            // bytes, so they form no group.
            if (content != 0 && end - at > 1) {
                Found group{members[byContent[at]].index, {}};
                for (size_t k = at; k < end; ++k)
                    group.files.push_back(members[byContent[k]].record);
                found.push_back(std::move(group));
            }
            at = end;
        }
    }
    // The classes come ordered by size and checksum, so the walk order of the groups is restored
    // here.
    std::sort(found.begin(), found.end(), [](const Found& one, const Found& other) { return one.reference < other.reference; });
    size_t total = m_newFileArray.size();
    for (const Found& group : found)
        total += group.files.size();
    m_newFileArray.reserve(total);
    for (Found& group : found) {
        // Files 2, 5 and 9 of the walk with equal content are stored as 5, 9, 2: the reference
        // closes its run.
        m_newFileArray.insert(m_newFileArray.end(), group.files.begin() + 1, group.files.end());
        m_newFileArray.push_back(group.files.front());
    }
    m_iProgress.store(100);
    return true;
}

// Workers draw indexes from a shared counter, so a slow item holds up only its own thread and no
// index is run twice. The call returns after all workers have ended, which lets step refer to the
// caller's locals; without a lock, step may write only what belongs to its index. After a stop,
// items already begun are finished and the rest are left undone.
void duplicateFind::runParallel(size_t count, size_t perThread, quint64 base, quint64 span,
                                const std::function<void(algorithm&, size_t)>& step)
{
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    auto work = [&] {
        algorithm hasher(m_fileSystem);
        hasher.setStopFlag(&m_Stop);
        for (;;) {
            if (m_Stop.load())
                return;
            const size_t index = next.fetch_add(1);
            if (index >= count)
                return;
            step(hasher, index);
            const size_t finished = done.fetch_add(1) + 1;
            const quint64 progress = base + quint64(finished) * span / count;
            quint64 shown = m_iProgress.load();
            // A thread that comes late with a smaller value must not move the progress back. The
            // loop ends once the shown value is as high, and a failed exchange reloads it. With
            // base 0, span 20 and 150 of 300 items finished, progress is 10.
            while (shown < progress && !m_iProgress.compare_exchange_weak(shown, progress)) {
            }
        }
    };
    // The division rounds up: 65 items at 64 to a thread make 2 threads, 64 make 1. A count of 0
    // gives 0 threads, and work then returns before it would divide by count.
    const int threads = int(std::min<size_t>(size_t(m_hashThreads), (count + perThread - 1) / perThread));
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& thread : pool)
        thread.join();
}

// Each class returned holds at least two files. The list is empty when no size is shared or when a
// stop came before the last stage. A stop during that stage can leave members uncompared, so the
// caller tests m_Stop before it uses the classes.
std::vector<std::vector<duplicateFind::Member>> duplicateFind::hashCandidates()
{
    CandidateFiles& files = m_candidates;
    // Walk order within each size.
    std::vector<quint32> bySize(files.size());
    for (size_t i = 0; i < bySize.size(); ++i)
        bySize[i] = quint32(i);
    std::sort(bySize.begin(), bySize.end(), [&files](quint32 one, quint32 other) {
        return files[one].size != files[other].size ? files[one].size < files[other].size : one < other;
    });
    // The runs of files that share their size; a file alone in its size is never read.
    std::vector<quint32> heads;
    std::vector<std::pair<size_t, size_t>> runs; // first and end in heads
    // Sizes 10, 10, 20, 30, 30, 30 put five indexes into heads and give the runs (0, 2) and (2,
    // 5); the file of size 20 is left out.
    for (size_t first = 0; first < bySize.size();) {
        size_t end = first + 1;
        while (end < bySize.size() && files[bySize[end]].size == files[bySize[first]].size)
            ++end;
        if (end - first > 1) {
            runs.emplace_back(heads.size(), heads.size() + (end - first));
            heads.insert(heads.end(), bySize.begin() + std::ptrdiff_t(first), bySize.begin() + std::ptrdiff_t(end));
        }
        first = end;
    }
    std::vector<quint32>().swap(bySize);
    if (heads.empty())
        return {};

    // First KiB of every file that shares its size; small reads are batched 64 to a thread.
    runParallel(heads.size(), 64, 0, 20, [&](algorithm& hasher, size_t index) {
        thread_local QByteArray path;
        files.pathInto(heads[index], path);
        // Only every 64th path is published, so the threads seldom meet at m_lock during these
        // small reads.
        if (index % 64 == 0)
            setCurrentPath(QFile::decodeName(path));
        // Needs no lock: an index stands only once in heads, so no two threads write the same
        // File.
        CandidateFiles::File& file = files[heads[index]];
        quint64 value = 0;
        const bool read = hasher.headChecksum(path, files.status(heads[index]), file.size, &value);
        file.head = value;
        file.headState = read ? CandidateFiles::Head::Known : CandidateFiles::Head::Failed;
    });
    if (m_Stop.load())
        return {};

    // The files that also share their first KiB, in walk order: full records from here on.
    std::vector<std::vector<Member>> classes;
    for (const auto& [first, end] : runs) {
        auto begin = heads.begin() + std::ptrdiff_t(first);
        auto stop = heads.begin() + std::ptrdiff_t(end);
        // Files whose first KiB could not be read drop out before their checksum value could match
        // another's. The partition may upset the walk order, which the next sort restores.
        stop = std::partition(begin, stop, [&files](quint32 index) {
            return files[index].headState == CandidateFiles::Head::Known;
        });
        std::sort(begin, stop, [&files](quint32 one, quint32 other) {
            return files[one].head != files[other].head ? files[one].head < files[other].head : one < other;
        });
        for (auto at = begin; at != stop;) {
            auto same = at + 1;
            while (same != stop && files[*same].head == files[*at].head)
                ++same;
            if (same - at > 1) {
                std::vector<Member> members;
                members.reserve(size_t(same - at));
                for (auto it = at; it != same; ++it) {
                    FileItemPtr record = files.record(*it);
                    record->md5_1k = files[*it].head;
                    members.push_back({*it, std::move(record)});
                }
                classes.push_back(std::move(members));
            }
            at = same;
        }
    }

    // What is left of the candidates is never needed again: only the full records of the classes.
    std::vector<quint32>().swap(heads);
    m_candidates = CandidateFiles();

    // Each class read side by side and sorted by its bytes (whole-file checksums on the way); each
    // class is worth a thread.
    runParallel(classes.size(), 1, 20, 79, [&](algorithm& hasher, size_t index) {
        // The comparison gets a list of plain pointers of its own; classes keeps the ownership and
        // the walk order that the grouping relies on.
        std::vector<fileAttrbItem*> same;
        for (const Member& member : classes[index])
            same.push_back(member.record.get());
        setCurrentPath(same.front()->filePathName);
        hasher.sortByContent(same);
    });
    return classes;
}
