/*
 * Runs one duplicate scan and turns its flat result into a tree of groups. beginSearchAtPath()
 * creates the finder, publishes it under m_lock and then stays in the search, while progress,
 * current path and stop calls from another thread copy the pointer under the lock and use it
 * outside. Afterwards getDuplicateFiles() fetches the records and starts a new group wherever
 * sameRun() fails between a group's first record and the next one. DuplicateResult relies on the
 * leaf order made here, because its bulk selection leaves the last leaf of each group unchecked.
 */
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"

#include "Platform/Log.h"
#include "RightView/Duplicate/Tool/duplicateFind.h"

DuplicateFilesOpt::DuplicateFilesOpt(duplicateFind::Services services) : m_services(services) {}

DuplicateFilesOpt::~DuplicateFilesOpt() = default;

void DuplicateFilesOpt::setSearchOption(const _SEARCH_OPTION& option) { m_option = option; }

void DuplicateFilesOpt::beginSearchAtPath(const QString& path, quint64 limitSize)
{
    if (m_started.exchange(true)) {
        writeLog(QStringLiteral("error need reinit"));
        return;
    }
    writeLog(QStringLiteral(" -INFO:search Path:%1  limitedsize:%2").arg(path).arg(limitSize));
    auto finder = std::make_shared<duplicateFind>(m_services);
    finder->setSearchOption(m_option.searchHiddenFile, m_option.searchSystemDirectory);
    {
        // The finder is published before the stop flag is read, and stopSearch() sets the flag
        // before it reads the pointer. Whichever way the two threads interleave, at least one side
        // sees the other's write and stops the finder.
        std::lock_guard<std::mutex> lock(m_lock);
        m_CurrentSearchPath = path;
        m_findDuplicate = finder;
    }
    // A stop that came before the driver existed is applied now.
    if (m_stopRequested.load())
        finder->stopSearch();
    // Called without m_lock, or every poll would block until the scan ended.
    finder->searchDuplicateFileAtPath(path, limitSize);
}

quint64 DuplicateFilesOpt::getProgress() const
{
    std::shared_ptr<duplicateFind> finder;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        finder = m_findDuplicate;
    }
    return finder ? finder->getProgress() : 0;
}

void DuplicateFilesOpt::stopSearch()
{
    m_stopRequested.store(true);
    std::shared_ptr<duplicateFind> finder;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        finder = m_findDuplicate;
    }
    if (finder)
        finder->stopSearch();
}

QString DuplicateFilesOpt::getCurrentSearchFile()
{
    std::shared_ptr<duplicateFind> finder;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        finder = m_findDuplicate;
    }
    // While the finder reports nothing, the last path known is returned, at first the folder the
    // search began in.
    const QString current = finder ? finder->getCurrentSearchPath() : QString();
    std::lock_guard<std::mutex> lock(m_lock);
    if (!current.isEmpty())
        m_CurrentSearchPath = current;
    return m_CurrentSearchPath;
}

bool DuplicateFilesOpt::sameRun(const fileAttrbItem& first, const fileAttrbItem& record)
{
    return first.md5 == record.md5 && first.md5_1k == record.md5_1k && first.fileSize == record.fileSize
           && first.contentGroup == record.contentGroup;
}

// Only neighbours are joined: records of kinds A A B A give three runs, so equal records must
// already lie next to each other.
std::vector<std::vector<FileItemPtr>> DuplicateFilesOpt::splitRuns(const std::vector<FileItemPtr>& records)
{
    std::vector<std::vector<FileItemPtr>> runs;
    for (const FileItemPtr& record : records) {
        if (runs.empty() || !sameRun(*runs.back().front(), *record))
            runs.emplace_back();
        runs.back().push_back(record);
    }
    return runs;
}

std::shared_ptr<SimpleTreeNode> DuplicateFilesOpt::getDuplicateFiles()
{
    if (!m_findDuplicate)
        return nullptr;
    // The sizes before fetching mark where this call's records begin, so what an earlier call left
    // in the arrays is not built into the tree again.
    const size_t firstFile = m_findArray.size();
    const size_t firstBundle = m_findAppArray.size();
    m_findDuplicate->getAllDuplicateFile(m_findArray);
    m_findDuplicate->getAllAppDuplicateDir(m_findAppArray);
    if (m_findArray.size() == firstFile && m_findAppArray.size() == firstBundle)
        return nullptr;
    m_Index = firstFile;
    const std::vector<AppGroup> bundles(m_findAppArray.begin() + std::ptrdiff_t(firstBundle), m_findAppArray.end());

    std::vector<TreeNodePtr> groups;
    for (const AppGroup& group : bundles) {
        if (group.empty())
            continue;
        auto node = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(group.back()->DirectoryName));
        SimpleNodeData& data = node->data();
        data.extendName = QStringLiteral("APP");
        data.iconRep.type = QStringLiteral("APP");
        for (const AppItemPtr& bundle : group) {
            auto leafData = SimpleNodeData::leafDataWithName(bundle->DirectoryPathName);
            leafData->iconRep.path = bundle->DirectoryPathName;
            leafData->fileSize = bundle->DirectorySize;
            leafData->bundle = bundle;
            data.fileSize += bundle->DirectorySize;
            node->insertChild(std::make_shared<SimpleTreeNode>(leafData), node->numberOfChildren());
        }
        groups.push_back(node);
    }
    // The runs of the file list, one group each, taken where they lie (splitRuns' boundaries).
    const auto files = m_findArray.begin() + std::ptrdiff_t(firstFile);
    const size_t count = m_findArray.size() - firstFile;
    for (size_t start = 0; start < count;) {
        size_t end = start + 1;
        while (end < count && sameRun(*files[std::ptrdiff_t(start)], *files[std::ptrdiff_t(end)]))
            ++end;
        const FileItemPtr& head = files[std::ptrdiff_t(start)];
        auto node = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(head->fileName));
        SimpleNodeData& data = node->data();
        // A dot in first place does not count: ".bashrc" gets an empty extension, "a.tar.gz" gets
        // "gz". The empty one is still a set value, so DuplicateResult puts the group in a
        // category instead of skipping it.
        const qsizetype dot = head->fileName.lastIndexOf(QLatin1Char('.'));
        data.extendName = dot > 0 ? head->fileName.mid(dot + 1) : QString();
        data.iconRep.type = *data.extendName;
        // The head moves to the end: a run A, B, C becomes leaves B, C, A, so A is the one bulk
        // selection spares.
        std::vector<FileItemPtr> order(files + std::ptrdiff_t(start) + 1, files + std::ptrdiff_t(end));
        order.push_back(head);
        start = end;
        for (const FileItemPtr& file : order) {
            auto leafData = SimpleNodeData::leafDataWithName(file->filePathName);
            leafData->iconRep.path = file->filePathName;
            leafData->fileSize = file->fileSize;
            leafData->ModificationDate = file->ModificationDate;
            leafData->file = file;
            data.fileSize += file->fileSize;
            node->insertChild(std::make_shared<SimpleTreeNode>(leafData), node->numberOfChildren());
        }
        groups.push_back(node);
    }
    auto root = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(QStringLiteral("Root")));
    for (const TreeNodePtr& group : groups)
        root->insertChild(group, root->numberOfChildren());
    return root;
}
