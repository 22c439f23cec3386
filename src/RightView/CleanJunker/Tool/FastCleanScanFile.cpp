#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "Platform/ScanFileSystem.h"

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Platform/BackgroundWork.h"
#include "Platform/PlatformFolders.h"
#include "Platform/RunningApplications.h"
#include "Public/AppServices.h"
#include "Public/CommUti.h"
#include "Door/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/CategoryWalks.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace {

// Reports of a scan as the relay carries them: visited paths in their order, their characters one
// after the other in one text, then, when it is not -1, a finished category.
struct ScanReports {
    std::vector<char16_t> text;
    std::vector<size_t> ends; // where each path ends in text
    int category = -1;
};

// The paths the scan thread gathers before it hands them to the relay together: a post for every
// path would cost the scan more than the walk of a small file. Their characters are copied, so that
// the walk writes each path where it wrote the last one and the scan holds no string per path.
struct GatheredPaths {
    static constexpr size_t Count = 256;
    static constexpr size_t Room = Count * 96; // characters: most paths are shorter
    static constexpr auto Interval = std::chrono::milliseconds(10);
    ScanReports gathering;
    std::chrono::steady_clock::time_point handedOver = std::chrono::steady_clock::now();

    GatheredPaths() { makeRoom(); }

    void makeRoom()
    {
        gathering.text.reserve(Room);
        gathering.ends.reserve(Count);
    }

    // Whether the gathered paths are due to be handed over.
    bool add(const QString& path)
    {
        const auto* characters = reinterpret_cast<const char16_t*>(path.constData());
        gathering.text.insert(gathering.text.end(), characters, characters + path.size());
        gathering.ends.push_back(gathering.text.size());
        return gathering.ends.size() >= Count || std::chrono::steady_clock::now() - handedOver >= Interval;
    }

    ScanReports take(int category)
    {
        ScanReports reports = std::move(gathering);
        reports.category = category;
        gathering = ScanReports();
        makeRoom();
        handedOver = std::chrono::steady_clock::now();
        return reports;
    }
};

} // namespace

FastCleanScanFile::Sink FastCleanScanFile::onMainThread(Sink sink)
{
    const MainThreadRelay<ScanReports> relay([sink = std::move(sink)](const ScanReports& reports) {
        if (sink.pathVisited) {
            size_t start = 0;
            for (const size_t end : reports.ends) {
                sink.pathVisited(QString(reinterpret_cast<const QChar*>(reports.text.data() + start), qsizetype(end - start)));
                start = end;
            }
        }
        if (reports.category >= 0 && sink.categoryFinished)
            sink.categoryFinished(reports.category);
    });
    // Called on the scan thread only, as every report of a scan is.
    const auto gathered = std::make_shared<GatheredPaths>();
    Sink relayed;
    // A finished category is heard at once, with the paths before it: the progress moves without
    // the relay's wait, and the scan's last report comes with its end.
    relayed.categoryFinished = [relay, gathered](int category) {
        relay.post(gathered->take(category));
        relay.flush();
    };
    // Paths go to the relay a few hundred at a time, and at least every 10 ms while they come.
    relayed.pathVisited = [relay, gathered](const QString& path) {
        if (gathered->add(path))
            relay.post(gathered->take(-1));
    };
    return relayed;
}

namespace {

// Texts of data the system guards behind full disk access.
const QStringList& protectedDataTexts()
{
    static const QStringList texts{QStringLiteral("/Safari"), QStringLiteral("/WebKit"), QStringLiteral("/Mail")};
    return texts;
}

// The running applications as they were when a scan began.
class RunningAtScanStart final : public RunningApplications
{
public:
    explicit RunningAtScanStart(RunningApplications& live) : m_applications(live.runningApplications()) {}
    QList<RunningApplication> runningApplications() override { return m_applications; }

private:
    const QList<RunningApplication> m_applications;
};

bool containsProtectedDataText(const QString& path)
{
    for (const QString& text : protectedDataTexts()) {
        if (path.contains(text))
            return true;
    }
    return false;
}

} // namespace

FastCleanScanFile::Services FastCleanScanFile::Services::from(const AppServices& app)
{
    Services services;
    services.fullDiskAccess = app.fullDiskAccess;
    services.paths = FindJunkerPath::Services::from(app);
    return services;
}

FastCleanScanFile::FastCleanScanFile(Services services) : m_services(services), m_paths(services.paths) {}

void FastCleanScanFile::reportVisitedPath(const QString& path)
{
    if (m_sink.pathVisited)
        m_sink.pathVisited(path);
}

void FastCleanScanFile::postProgress(int category)
{
    if (m_sink.categoryFinished)
        m_sink.categoryFinished(category);
}

QString FastCleanScanFile::displayNameForPath(const QString& path) { return PathStandardizer::lastComponent(path); }

FastCleanScanFile::Result FastCleanScanFile::beginScan(Sink sink)
{
    std::lock_guard scanLock(m_scanMutex);
    setBeStop(false);
    m_sink = std::move(sink);
    RunningAtScanStart running(*m_services.paths.running);
    m_paths.running = &running;
    struct LiveAgain {
        FindJunkerPath::Services& paths;
        RunningApplications* live;
        ~LiveAgain() { paths.running = live; }
    } liveAgain{m_paths, m_services.paths.running};

    const ApplicationJunkTargets targets =
        FindJunkerPath::applicationJunkTargetsForHomeDirectory(m_paths, PlatformFolders::homeDirectory());
    QSet<QString> leftovers;
    for (const ApplicationJunkTarget& target : targets) {
        if (target.kind == ApplicationJunkTarget::Residual)
            leftovers.insert(target.path);
    }
    setResidualRoots(std::move(leftovers));

    const bool fullDiskAccess = m_services.fullDiskAccess->authorizationStatus() == FullDiskAccessAuthorizer::Granted;

    Result result;
    for (const JunkCategory& category : JunkCategory::all()) {
        QStringList roots;
        if (category.roots == JunkCategory::Roots::FolderTable || category.roots == JunkCategory::Roots::TrashFolders)
            FindJunkerPath::folderPath(m_services.paths, category.id, roots);
        if (!fullDiskAccess) {
            // Without full disk access, reading guarded data would only bring up the system's
            // refusals; such roots are left out. The test looks at the standardized form.
            QStringList kept;
            for (const QString& root : roots) {
                if (!containsProtectedDataText(PathStandardizer::standardize(root)))
                    kept.append(root);
            }
            roots = kept;
        }

        auto node = std::make_unique<KwTreeNode>();
        node->setTitle(category.title);
        node->setSubTitle(category.subTitle);
        node->setImage(KwTreeNode::Image::resource(category.icon));

        quint64 total = 0;
        if (!beStop()) {
            switch (category.roots) {
            case JunkCategory::Roots::ChatTable:
                total = scanSocialTools(node.get());
                break;
            case JunkCategory::Roots::ApplicationTargets:
                total = scanApplicationTargets(targets, node.get());
                break;
            case JunkCategory::Roots::FolderTable:
            case JunkCategory::Roots::TrashFolders:
                total = scanCategoryRoots(category.id, roots, node.get());
                break;
            }
        }
        // The path list keeps the room it reserved for growth: never written, that room takes no
        // resident memory, while squeezing would copy the whole list into a new block and hold both
        // copies at once (a category of a large folder has a path here for every file).
        node->setNodeSize(qint64(total));
        node->setSize(CommUti::convertVolSpace(total));
        result.categories.push_back(std::move(node));
        postProgress(category.id);
    }
    // The scan keeps no hold on its sink.
    m_sink = {};
    return result;
}

quint64 FastCleanScanFile::scanCategoryRoots(int category, const QStringList& givenRoots, KwTreeNode* categoryNode)
{
    QStringList roots;
    QSet<QString> listed;
    for (const QString& root : givenRoots) {
        if (!listed.contains(root)) {
            listed.insert(root);
            roots.append(root);
        }
    }
    // Shortest first (QString counts UTF-16 units), so a root inside an earlier folder root is seen
    // as such and not walked twice.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });

    const JunkCategory& kind = JunkCategory::at(category);
    const bool trash = kind.roots == JunkCategory::Roots::TrashFolders;
    const qint32 defaultState = kind.rootState.value_or(0);
    QStringList scannedFolders;
    QSet<QString> seenPaths;
    const CategoryWalks walks(roots, {}, seenPaths);
    // The running applications, read once for all roots of the category.
    std::optional<QSet<QString>> running;
    const QSet<QString> excludedNames = FindJunkerPath::excludedNames(m_paths);
    quint64 total = 0;
    for (qsizetype index = 0; index < roots.size(); ++index) {
        const QString& root = roots.at(index);
        if (!trash) {
            if (!running)
                running = FindJunkerPath::runningBundleIdentifiers(m_paths);
            if (running->contains(root))
                continue;
        }
        bool inside = false;
        for (const QString& folder : scannedFolders) {
            if (root == folder || root.startsWith(folder + QLatin1Char('/'))) {
                inside = true;
                break;
            }
        }
        if (inside)
            continue;
        const ScanStatus status = m_services.paths.scanFiles->status(QFile::encodeName(root), true);
        if (!status.exists())
            continue;

        auto rootNode = std::make_unique<KwTreeNode>();
        rootNode->setTitle(displayNameForPath(root));
        rootNode->setPath(root);
        rootNode->setSelectState(defaultState);
        rootNode->setImage(KwTreeNode::Image::workspaceIcon(root));
        rootNode->setParentNode(categoryNode);

        quint64 size = 0;
        if (status.isDirectory()) {
            scannedFolders.append(root);
            if (trash)
                size = scanTrashDirectory(root, rootNode.get(), seenPaths, categoryNode->takenPaths());
            else
                size = recursiveScanDir(root, rootNode.get(), walks.forRoot(index),
                                        excludedNames, defaultState,
                                        categoryNode->takenPaths(), 0, 10);
        } else {
            if (seenPaths.contains(root))
                continue;
            seenPaths.insert(root);
            // A leftover of a removed application shows in the application-junk category only.
            if (containsChatContainerText(root) || residualRoots().contains(root))
                continue;
            size = CommUti::sizeOfFileRef(root);
            categoryNode->takenPaths().append(root);
            auto leaf = std::make_unique<KwTreeNode>();
            leaf->setPath(root);
            leaf->setTitle(PathStandardizer::lastComponent(root));
            leaf->setSelectState(defaultState);
            leaf->setImage(KwTreeNode::Image::workspaceIcon(root));
            leaf->setNodeSize(qint64(size));
            leaf->setSizeFromNodeSize(KwTreeNode::SizeStyle::Volume);
            rootNode->appendChild(std::move(leaf));
            reportVisitedPath(root);
        }
        total += size;
        if (!rootNode->detailChildren().empty()) {
            rootNode->setNodeSize(qint64(size));
            rootNode->setSizeFromNodeSize(KwTreeNode::SizeStyle::Volume);
            categoryNode->appendChild(std::move(rootNode));
        }
    }
    return total;
}
