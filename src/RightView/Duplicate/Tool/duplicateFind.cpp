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
#include <unordered_map>

duplicateFind::Services duplicateFind::Services::from(const AppServices& app)
{
    return {app.scanFiles, 0, QFile::encodeName(PlatformFolders::homeDirectory())};
}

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
    writeLog(QStringLiteral("findDuplicate result:%1").arg(result ? 1 : 0));
}

quint64 duplicateFind::getProgress() const
{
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
        if (m_Stop.load())
            finder.setM_StopSearch(true);
    }
    const bool result = finder.FindAppInArray(paths, m_allAppArray);
    {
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
        walked = walker.getListAtPath(m_path, m_allFileArray, DirectoryArray, m_limittedSize);
        std::lock_guard<std::mutex> lock(m_lock);
        m_fileList = nullptr;
    }

    if (!m_Stop.load() && !DirectoryArray.empty())
        getDuplicateApp(DirectoryArray);
    m_iAppProgress.store(100);

    if (!walked)
        return false;
    if (m_Stop.load())
        return true;
    if (m_allFileArray.empty())
        return false;

    // The file pass. Buckets of equal size keep walk order.
    m_allFileCount = m_allFileArray.size();
    std::unordered_map<quint64, size_t> bucketOfSize;
    std::vector<std::vector<FileItemPtr>> buckets;
    std::vector<size_t> bucketOfFile(m_allFileArray.size());
    for (size_t i = 0; i < m_allFileArray.size(); ++i) {
        auto [it, added] = bucketOfSize.try_emplace(m_allFileArray[i]->fileSize, buckets.size());
        if (added)
            buckets.emplace_back();
        buckets[it->second].push_back(m_allFileArray[i]);
        bucketOfFile[i] = it->second;
    }
    hashBuckets(buckets);

    algorithm hasher(m_fileSystem);
    hasher.setStopFlag(&m_Stop);
    std::vector<char> consumed(m_allFileArray.size(), 0);
    std::unordered_map<const fileAttrbItem*, size_t> indexOf;
    indexOf.reserve(m_allFileArray.size());
    for (size_t i = 0; i < m_allFileArray.size(); ++i)
        indexOf.emplace(m_allFileArray[i].get(), i);
    quint64 remaining = m_allFileArray.size();
    std::vector<FileItemPtr> group;
    std::vector<FileItemPtr> candidates;
    for (size_t i = 0; i < m_allFileArray.size(); ++i) {
        if (consumed[i])
            continue;
        if (m_Stop.load())
            return true;
        const FileItemPtr& reference = m_allFileArray[i];
        setCurrentPath(reference->filePathName);
        consumed[i] = 1;
        --remaining;
        if (remaining == 0) {
            m_iProgress.store(100);
            return true;
        }
        // The other candidates still in the reference's size bucket, in walk order.
        candidates.clear();
        for (const FileItemPtr& item : buckets[bucketOfFile[i]])
            if (!consumed[indexOf[item.get()]])
                candidates.push_back(item);
        group.clear();
        if (!candidates.empty())
            hasher.findFileWithMd5(candidates, group, reference);
        for (const FileItemPtr& item : group) {
            const size_t index = indexOf[item.get()];
            if (!consumed[index]) {
                consumed[index] = 1;
                --remaining;
            }
        }
        // Drop what the bucket no longer needs, so a big bucket is not scanned again and again.
        auto& bucket = buckets[bucketOfFile[i]];
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                                    [&](const FileItemPtr& item) { return consumed[indexOf[item.get()]] != 0; }),
                     bucket.end());
        m_newFileArray.insert(m_newFileArray.end(), group.begin(), group.end());
        m_iProgress.store((m_allFileCount - remaining) * 100 / m_allFileCount);
        if (remaining == 0)
            return true;
    }
    return true;
}

void duplicateFind::hashBuckets(const std::vector<std::vector<FileItemPtr>>& buckets)
{
    // Runs work(hasher, index) for every index below count on up to m_hashThreads threads, each
    // with a hashing object of its own, moving the progress from base to base + span.
    auto runParallel = [this](size_t count, size_t perThread, quint64 base, quint64 span,
                              const std::function<void(algorithm&, size_t)>& step) {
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
                while (shown < progress && !m_iProgress.compare_exchange_weak(shown, progress)) {
                }
            }
        };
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
    };

    // First KiB of every file that shares its size; small reads are batched 64 to a thread.
    std::vector<fileAttrbItem*> heads;
    for (const auto& bucket : buckets)
        if (bucket.size() > 1)
            for (const FileItemPtr& item : bucket)
                heads.push_back(item.get());
    if (heads.empty())
        return;
    runParallel(heads.size(), 64, 0, 20, [&](algorithm& hasher, size_t index) {
        if (index % 64 == 0)
            setCurrentPath(heads[index]->filePathName);
        hasher.ensureHead(*heads[index]);
    });

    // The files that also share their first KiB, read side by side and sorted by their bytes
    // (their whole-file checksums on the way); each class is worth a thread.
    std::vector<std::vector<fileAttrbItem*>> classes;
    for (const auto& bucket : buckets) {
        if (bucket.size() < 2)
            continue;
        std::unordered_map<quint64, size_t> classOfHead;
        const size_t first = classes.size();
        for (const FileItemPtr& item : bucket) {
            if (item->md5_1k == 0)
                continue;
            auto [it, added] = classOfHead.try_emplace(item->md5_1k, classes.size());
            if (added)
                classes.emplace_back();
            classes[it->second].push_back(item.get());
        }
        // A file alone with its first KiB needs nothing more.
        classes.erase(std::remove_if(classes.begin() + std::ptrdiff_t(first), classes.end(),
                                     [](const std::vector<fileAttrbItem*>& same) { return same.size() < 2; }),
                      classes.end());
    }
    runParallel(classes.size(), 1, 20, 79, [&](algorithm& hasher, size_t index) {
        setCurrentPath(classes[index].front()->filePathName);
        hasher.sortByContent(classes[index]);
    });
}
