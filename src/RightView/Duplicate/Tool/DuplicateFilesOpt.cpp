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
        std::lock_guard<std::mutex> lock(m_lock);
        m_CurrentSearchPath = path;
        m_findDuplicate = finder;
    }
    // A stop that came before the driver existed is applied now.
    if (m_stopRequested.load())
        finder->stopSearch();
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
    const QString current = finder ? finder->getCurrentSearchPath() : QString();
    std::lock_guard<std::mutex> lock(m_lock);
    if (!current.isEmpty())
        m_CurrentSearchPath = current;
    return m_CurrentSearchPath;
}

std::vector<std::vector<FileItemPtr>> DuplicateFilesOpt::splitRuns(const std::vector<FileItemPtr>& records)
{
    std::vector<std::vector<FileItemPtr>> runs;
    for (const FileItemPtr& record : records) {
        if (runs.empty() || runs.back().front()->md5 != record->md5 || runs.back().front()->md5_1k != record->md5_1k
            || runs.back().front()->fileSize != record->fileSize
            || runs.back().front()->contentGroup != record->contentGroup)
            runs.emplace_back();
        runs.back().push_back(record);
    }
    return runs;
}

std::shared_ptr<SimpleTreeNode> DuplicateFilesOpt::getDuplicateFiles()
{
    if (!m_findDuplicate)
        return nullptr;
    std::vector<FileItemPtr> files;
    std::vector<AppGroup> bundles;
    m_findDuplicate->getAllDuplicateFile(files);
    m_findDuplicate->getAllAppDuplicateDir(bundles);
    if (files.empty() && bundles.empty())
        return nullptr;
    m_Index = m_findArray.size();
    m_findArray.insert(m_findArray.end(), files.begin(), files.end());
    m_findAppArray.insert(m_findAppArray.end(), bundles.begin(), bundles.end());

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
    for (const auto& run : splitRuns(files)) {
        const FileItemPtr& head = run.front();
        auto node = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(head->fileName));
        SimpleNodeData& data = node->data();
        const qsizetype dot = head->fileName.lastIndexOf(QLatin1Char('.'));
        data.extendName = dot > 0 ? head->fileName.mid(dot + 1) : QString();
        data.iconRep.type = *data.extendName;
        std::vector<FileItemPtr> order(run.begin() + 1, run.end());
        order.push_back(head);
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
