// The application-junk category of the junk scanner: the targets of the application-junk rules
// become one group per application, with the leftovers of removed applications in a section of
// their own.

#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "Platform/ScanFileSystem.h"

#include "Platform/ApplicationRegistry.h"
#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/LocalizedCompare.h"
#include "Platform/PlatformFolders.h"
#include "Platform/RunningApplications.h"
#include "Door/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/CategoryWalks.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

#include <QFile>
#include <QHash>
#include <QPair>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

// The group nodes of one build, found again by owner. Each level has its own table, so no owner
// (container metadata may name anything) can be taken for a group of another level.
struct FastCleanScanFile::ApplicationGroups {
    QHash<QString, KwTreeNode*> applications;             // owner → application node
    KwTreeNode* section = nullptr;                        // the leftover section
    QHash<QString, KwTreeNode*> leftoverApplications;     // owner → leftover application node
    QHash<QPair<QString, QString>, KwTreeNode*> types;    // (owner, type label) → type node
};

namespace {

using Target = ApplicationJunkTarget;

const QString runningWarning = QStringLiteral("应用正在运行，请退出后重新扫描再清理。");
const QString sectionTitle = QStringLiteral("已卸载应用残留文件（疑似）");
const QString sectionSubTitle =
    QStringLiteral("未找到所属应用，请核对后选择；支持文件和数据包可能包含个人设置与应用数据。");
const QString leftoverOwnerSubTitle = QStringLiteral("未找到对应应用，默认不清理。");

// Folders of a removed application's data that hold the user's own documents rather than junk.
const QStringList& leftoverPersonalFolderNames()
{
    static const QStringList names{QStringLiteral("Documents"), QStringLiteral("Downloads"),
                                   QStringLiteral("Pictures"), QStringLiteral("Movies"), QStringLiteral("Music")};
    return names;
}

// Whether the application keyed runningKey runs: it is a running identifier, or one of them is its
// parent or child along the dots ("a.b" and "a.b.c", not "a.b" and "a.b2").
bool isRunning(const QString& runningKey, const QSet<QString>& runningIdentifiers)
{
    if (runningKey.isEmpty())
        return false;
    for (const QString& identifier : runningIdentifiers) {
        if (runningKey == identifier || runningKey.startsWith(identifier + QLatin1Char('.'))
            || identifier.startsWith(runningKey + QLatin1Char('.')))
            return true;
    }
    return false;
}

// A real folder (not a link to one, not a package) that can be listed and holds nothing.
bool isEmptyPlainFolder(FileOperations& files, const QString& path)
{
    ItemStatus status;
    if (!files.itemStatus(path, &status, nullptr) || !status.isDirectory())
        return false;
    DirectoryEnumerator::Entry entry;
    entry.name = PathStandardizer::lastComponent(path);
    entry.mode = status.mode;
    if (DirectoryEnumerator::isPackage(entry))
        return false;
    return DirectoryEnumerator::isEmptyDirectory(path);
}

QString stringValue(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Larger first, equal sizes by title as a file browser sorts names.
bool bySizeThenTitle(const std::unique_ptr<KwTreeNode>& a, const std::unique_ptr<KwTreeNode>& b)
{
    if (a->nodeSize() != b->nodeSize())
        return a->nodeSize() > b->nodeSize();
    return LocalizedCompare::localizedStandardCompare(a->title(), b->title()) < 0;
}

bool byTitle(const std::unique_ptr<KwTreeNode>& a, const std::unique_ptr<KwTreeNode>& b)
{
    return LocalizedCompare::localizedStandardCompare(a->title(), b->title()) < 0;
}

} // namespace

quint64 FastCleanScanFile::scanApplicationTargets(const ApplicationJunkTargets& targets, KwTreeNode* node)
{
    setScanningApplicationTargets(true);

    // The chat applications' folders belong to the chat-application category; taking them in here
    // as well would show and count the same files twice. Seen from the start, the walks pass them.
    const QStringList chatPaths = chatApplicationPaths(PlatformFolders::homeDirectory());
    QSet<QString> seenPaths(chatPaths.cbegin(), chatPaths.cend());
    ApplicationGroups groups;
    QSet<QString> runningIdentifiers;
    for (const RunningApplication& application : m_paths.running->runningApplications()) {
        if (!application.bundleIdentifier.isEmpty())
            runningIdentifiers.insert(application.bundleIdentifier);
    }

    // Shortest path first, so a target folder is walked before any target inside it.
    ApplicationJunkTargets sorted = targets;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Target& a, const Target& b) {
        if (a.path.size() != b.path.size())
            return a.path.size() < b.path.size();
        return a.path < b.path;
    });

    // A walk notes and asks for the paths it can share with another only.
    QStringList walkedPaths;
    walkedPaths.reserve(sorted.size());
    for (const Target& target : std::as_const(sorted))
        walkedPaths.append(target.path);
    const CategoryWalks walks(walkedPaths, chatPaths, seenPaths);

    const QSet<QString> excludedNames = FindJunkerPath::excludedNames(m_paths);
    quint64 total = 0;
    for (qsizetype index = 0; index < sorted.size(); ++index) {
        const Target& target = sorted.at(index);
        if (beStop())
            break;
        bool chatData = false;
        for (const QString& chatPath : chatPaths) {
            if (target.path == chatPath || target.path.startsWith(chatPath + QLatin1Char('/'))) {
                chatData = true;
                break;
            }
        }
        if (chatData)
            continue;

        const QString& owner = target.owner;
        const QString& runningKey = target.sourceOwner.isEmpty() ? owner : target.sourceOwner;
        const bool running = isRunning(runningKey, runningIdentifiers);
        const bool leftover = target.kind == Target::Residual;
        const qint32 state =
            leftover || target.kind == Target::State || owner == Target::SystemComponentsOwner || running ? 0 : 1;
        setMeasuringAllocatedSize(leftover);

        auto targetNode = std::make_unique<KwTreeNode>();
        targetNode->setPath(target.path);
        targetNode->setTitle(PathStandardizer::lastComponent(target.path));
        targetNode->setImage(KwTreeNode::Image::workspaceIcon(target.path));
        targetNode->setSelectState(state);

        const QByteArray encoded = QFile::encodeName(target.path);
        const ScanStatus status = m_services.paths.scanFiles->status(encoded, true);
        if (!status.exists())
            continue;
        quint64 size = 0;
        if (status.isDirectory()) {
            QSet<QString> names = excludedNames;
            if (leftover) {
                for (const QString& name : leftoverPersonalFolderNames())
                    names.insert(name);
            }
            size = recursiveScanDir(target.path, targetNode.get(), walks.forRoot(index), names, state,
                                    node->takenPaths(), 0, 32);
            // An empty leftover folder stays as a leaf of its own, so a clean removes it too.
            if (targetNode->detailChildren().empty() && !(leftover && isEmptyPlainFolder(*m_services.paths.files, target.path)))
                continue;
        } else {
            ItemStatus item;
            if (!m_services.paths.files->itemStatus(target.path, &item, nullptr) || !S_ISREG(item.mode))
                continue;
            if (seenPaths.contains(target.path))
                continue;
            seenPaths.insert(target.path);
            node->takenPaths().append(target.path);
            size = item.size > 0 ? quint64(item.size) : 0;
        }
        targetNode->setNodeSize(qint64(size));
        targetNode->setSizeFromNodeSize(leftover ? KwTreeNode::SizeStyle::Leftover : KwTreeNode::SizeStyle::Volume);

        KwTreeNode* parent = leftover ? leftoverTypeNodeFor(target, state, running, node, groups)
                                      : applicationNodeFor(target, state, running, node, groups);
        parent->appendChild(std::move(targetNode));
        for (KwTreeNode* ancestor = parent; ancestor && ancestor != node; ancestor = ancestor->parentNode()) {
            ancestor->setNodeSize(ancestor->nodeSize() + qint64(size));
            ancestor->setSizeFromNodeSize(leftover ? KwTreeNode::SizeStyle::Leftover : KwTreeNode::SizeStyle::Volume);
        }
        total += size;
    }

    // Also after a stop: what was found is shown in order.
    std::stable_sort(node->detailChildren().begin(), node->detailChildren().end(), bySizeThenTitle);
    for (const auto& child : node->detailChildren()) {
        if (child->residualRole() == KwTreeNode::ResidualRole::Section)
            std::stable_sort(child->detailChildren().begin(), child->detailChildren().end(), byTitle);
        else
            std::stable_sort(child->detailChildren().begin(), child->detailChildren().end(), bySizeThenTitle);
    }
    setScanningApplicationTargets(false);
    setMeasuringAllocatedSize(false);
    return total;
}

KwTreeNode* FastCleanScanFile::applicationNodeFor(const ApplicationJunkTarget& target, qint32 state, bool running,
                                                  KwTreeNode* categoryNode, ApplicationGroups& groups)
{
    const QString& owner = target.owner;
    if (KwTreeNode* existing = groups.applications.value(owner)) {
        // One running source is enough to mark the whole group.
        if (running) {
            existing->setSelectState(0);
            existing->setSubTitle(runningWarning);
            existing->setRunning(true);
        }
        return existing;
    }
    auto group = std::make_unique<KwTreeNode>();
    QString title = target.name;
    group->setSelectState(state);
    group->setSubTitle(running ? runningWarning : owner);
    group->setRunning(running);
    const QString application = m_services.paths.applications->applicationForBundleIdentifier(owner);
    if (!application.isEmpty()) {
        const QVariantMap info = BundleInfoReader::infoDictionary(application).value_or(QVariantMap());
        const QString displayName = stringValue(info, QStringLiteral("CFBundleDisplayName"));
        const QString bundleName = stringValue(info, QStringLiteral("CFBundleName"));
        if (!displayName.isEmpty())
            title = displayName;
        else if (!bundleName.isEmpty())
            title = bundleName;
        if (PathStandardizer::extension(title).toLower() != QLatin1String("app"))
            title += QStringLiteral(".app");
        group->setImage(KwTreeNode::Image::workspaceIcon(application));
    } else {
        group->setImage(KwTreeNode::Image::systemImage(QStringLiteral("MultipleDocuments")));
    }
    group->setTitle(title);
    KwTreeNode* added = categoryNode->appendChild(std::move(group));
    groups.applications.insert(owner, added);
    return added;
}

KwTreeNode* FastCleanScanFile::leftoverTypeNodeFor(const ApplicationJunkTarget& target, qint32 state, bool running,
                                                   KwTreeNode* categoryNode, ApplicationGroups& groups)
{
    if (!groups.section) {
        auto node = std::make_unique<KwTreeNode>();
        node->setTitle(sectionTitle);
        node->setSubTitle(sectionSubTitle);
        node->setImage(KwTreeNode::Image::systemImage(QStringLiteral("MultipleDocuments")));
        node->setSelectState(0);
        node->setResidualRole(KwTreeNode::ResidualRole::Section);
        groups.section = categoryNode->appendChild(std::move(node));
    }
    KwTreeNode* application = groups.leftoverApplications.value(target.owner);
    if (!application) {
        auto node = std::make_unique<KwTreeNode>();
        node->setTitle(target.owner);
        node->setSubTitle(leftoverOwnerSubTitle);
        node->setImage(KwTreeNode::Image::systemImage(QStringLiteral("Caution")));
        node->setSelectState(state);
        node->setResidualRole(KwTreeNode::ResidualRole::App);
        node->setRunning(running);
        application = groups.section->appendChild(std::move(node));
        groups.leftoverApplications.insert(target.owner, application);
    }
    const QString label = target.residualType.isEmpty() ? Target::CacheType : target.residualType;
    const QPair<QString, QString> typeKey(target.owner, label);
    KwTreeNode* type = groups.types.value(typeKey);
    if (!type) {
        auto node = std::make_unique<KwTreeNode>();
        node->setTitle(label);
        node->setSelectState(0);
        node->setResidualRole(KwTreeNode::ResidualRole::Type);
        node->setImage(KwTreeNode::Image::systemImage(QStringLiteral("Folder")));
        type = application->appendChild(std::move(node));
        groups.types.insert(typeKey, type);
    }
    return type;
}
