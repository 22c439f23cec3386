#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"

#include "Auth/FullDiskAccessAuthorizer.h"
#include "Platform/Dispatch.h"
#include "Platform/PlatformFolders.h"
#include "Public/CommUti.h"
#include "Public/KwPathSafety.h"
#include "Public/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

#include <QFile>
#include <algorithm>
#include <vector>
#include <sys/stat.h>

// The delegate, its two operations and the reports on their way to the main thread. Shared with
// the blocks queued there, so a report never reaches a scanner that is gone and always reads the
// delegate of the moment.
//
// A scan can visit hundreds of thousands of paths, and waking the main thread for each one would
// cost the scan more than the walk itself. So the reports wait in one list, and a block queued when
// the list was empty hands all that have gathered by then (about reportIntervalMs later) to the
// delegate. Every report still arrives, on the main thread, in the order it was made, and the scan
// never waits for the main thread.
struct FastCleanScanFile::Reports {
    struct Report {
        int index = -1; // a finished category, or -1 for a visited path
        QString path;
    };

    mutable std::mutex mutex;
    FastCleanScanFileDelegate* delegate = nullptr;
    ProgressSelector progressSEL = nullptr;
    PathSelector pathSEL = nullptr;
    std::vector<Report> pending;

    static constexpr int reportIntervalMs = 50;

    static void post(const std::shared_ptr<Reports>& reports, Report report)
    {
        bool first = false;
        {
            std::lock_guard lock(reports->mutex);
            first = reports->pending.empty();
            reports->pending.push_back(std::move(report));
        }
        if (first)
            dispatchAfter(reportIntervalMs, [reports] { reports->deliver(); });
    }

    // On the main thread: hands the gathered reports to the delegate of the moment.
    void deliver()
    {
        std::vector<Report> batch;
        FastCleanScanFileDelegate* receiver = nullptr;
        ProgressSelector onProgress = nullptr;
        PathSelector onPath = nullptr;
        {
            std::lock_guard lock(mutex);
            batch.swap(pending);
            receiver = delegate;
            onProgress = progressSEL;
            onPath = pathSEL;
        }
        if (!receiver)
            return;
        for (const Report& report : batch) {
            if (report.index >= 0) {
                if (onProgress)
                    (receiver->*onProgress)(report.index);
            } else if (onPath) {
                (receiver->*onPath)(report.path);
            }
        }
    }
};

namespace {

// Texts of data the system guards behind full disk access.
const QStringList& protectedDataTexts()
{
    static const QStringList texts{QStringLiteral("/Safari"), QStringLiteral("/WebKit"), QStringLiteral("/Mail")};
    return texts;
}

// The root without trailing "/", as the walk joins names to it.
QString withoutTrailingSlash(QString root)
{
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

// Whether the walk of roots[index] can come upon a path another root's walk also comes upon: one
// of them lies inside the other, or either is not a plain absolute path (which could name the same
// folder in another spelling).
bool sharesPathsWithAnotherRoot(const QStringList& plainRoots, qsizetype index)
{
    const auto plain = [](const QString& path) { return path != QLatin1String("/") && KwStandardizePath(path) == path; };
    const QString& root = plainRoots.at(index);
    if (!plain(root))
        return true;
    for (qsizetype other = 0; other < plainRoots.size(); ++other) {
        const QString& second = plainRoots.at(other);
        if (other != index && (!plain(second) || KwPathIsInsideRoot(root, second) || KwPathIsInsideRoot(second, root)))
            return true;
    }
    return false;
}

bool containsProtectedDataText(const QString& path)
{
    for (const QString& text : protectedDataTexts()) {
        if (path.contains(text))
            return true;
    }
    return false;
}

} // namespace

FastCleanScanFile* FastCleanScanFile::shareInstall()
{
    // A function-local static is made once, thread-safely; the scanner lives for the whole run.
    static FastCleanScanFile* const scanner = new FastCleanScanFile;
    return scanner;
}

FastCleanScanFile::FastCleanScanFile() : m_reports(std::make_shared<Reports>()) {}

FastCleanScanFileDelegate* FastCleanScanFile::delegate() const
{
    std::lock_guard lock(m_reports->mutex);
    return m_reports->delegate;
}

void FastCleanScanFile::setDelegate(FastCleanScanFileDelegate* delegate)
{
    std::lock_guard lock(m_reports->mutex);
    m_reports->delegate = delegate;
}

FastCleanScanFile::ProgressSelector FastCleanScanFile::progressSEL() const
{
    std::lock_guard lock(m_reports->mutex);
    return m_reports->progressSEL;
}

void FastCleanScanFile::setProgressSEL(ProgressSelector selector)
{
    std::lock_guard lock(m_reports->mutex);
    m_reports->progressSEL = selector;
}

FastCleanScanFile::PathSelector FastCleanScanFile::pathSEL() const
{
    std::lock_guard lock(m_reports->mutex);
    return m_reports->pathSEL;
}

void FastCleanScanFile::setPathSEL(PathSelector selector)
{
    std::lock_guard lock(m_reports->mutex);
    m_reports->pathSEL = selector;
}

void FastCleanScanFile::reportVisitedPath(const QString& path) { Reports::post(m_reports, {-1, path}); }

void FastCleanScanFile::postProgress(int index) { Reports::post(m_reports, {index, QString()}); }

QStringList FastCleanScanFile::getName()
{
    return {QStringLiteral("系统垃圾"),     QStringLiteral("应用程序垃圾"),  QStringLiteral("电子邮件附件"),
            QStringLiteral("废纸篓"),       QStringLiteral("Xcode垃圾文件"), QStringLiteral("社交工具垃圾")};
}

QStringList FastCleanScanFile::subName()
{
    return {QStringLiteral("删除所有系统垃圾文件、无用的临时文件/缓存/日志等。"),
            QStringLiteral("按应用整理缓存、浏览器缓存和日志，保留备份与个人数据。"),
            QStringLiteral("删除无用的电子邮件附件。"),
            QStringLiteral("清空废纸篓。"),
            QStringLiteral("删除Xcode的垃圾文件。"),
            QStringLiteral("删除QQ、微信、钉钉等社交工具的缓存文件。")};
}

QStringList FastCleanScanFile::getIcon()
{
    return {QStringLiteral("icon_system@2x.png"), QStringLiteral("icon_app@2x.png"),
            QStringLiteral("icon_email@2x.png"),  QStringLiteral("icon_trash@2x.png"),
            QStringLiteral("ic_xcode@2x.png"),    QStringLiteral("ic_media@2x.png")};
}

QString FastCleanScanFile::displayNameForPath(const QString& path) { return PathStandardizer::lastComponent(path); }

KwTreeNode::NodeList FastCleanScanFile::beginScan()
{
    std::lock_guard scanLock(m_scanMutex);
    setBeStop(false);

    const ApplicationJunkTargets targets =
        FindJunkerPath::applicationJunkTargetsForHomeDirectory(PlatformFolders::homeDirectory());
    QSet<QString> leftovers;
    for (const ApplicationJunkTarget& target : targets) {
        if (target.kind == ApplicationJunkTarget::Residual)
            leftovers.insert(target.path);
    }
    setResidualRoots(std::move(leftovers));

    const QStringList names = getName();
    const QStringList descriptions = subName();
    const QStringList icons = getIcon();
    const bool fullDiskAccess =
        FullDiskAccessAuthorizer::sharedInstance()->authorizationStatus() == FullDiskAccessAuthorizer::Granted;

    KwTreeNode::NodeList categories;
    for (int index = 0; index < 6; ++index) {
        QStringList roots;
        if (index != FindJunkerPath::ApplicationJunk)
            FindJunkerPath::folderPath(index, roots);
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

        auto category = std::make_unique<KwTreeNode>();
        category->setTitle(names.at(index));
        category->setSubTitle(descriptions.at(index));
        category->setImage(KwTreeNode::Image::resource(icons.at(index)));

        quint64 total = 0;
        if (!beStop()) {
            if (index == FindJunkerPath::ChatJunk)
                total = scanSocialTools(category.get());
            else if (index == FindJunkerPath::ApplicationJunk)
                total = scanApplicationTargets(targets, category.get());
            else
                total = scanCategoryRoots(index, roots, category.get());
        }
        // The path list is complete: give back what it reserved for growth.
        category->children().squeeze();
        category->setNodeSize(qint64(total));
        category->setSize(CommUti::convertVolSpace(total));
        categories.push_back(std::move(category));
        postProgress(index);
    }
    return categories;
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

    QStringList plainRoots;
    for (const QString& root : std::as_const(roots))
        plainRoots.append(withoutTrailingSlash(root));

    const qint32 defaultState =
        category == FindJunkerPath::SystemJunk || category == FindJunkerPath::MailAttachments ? 1 : 0;
    QStringList scannedFolders;
    QSet<QString> seenPaths;
    quint64 total = 0;
    for (qsizetype index = 0; index < roots.size(); ++index) {
        const QString& root = roots.at(index);
        if (category != FindJunkerPath::Trash && FindJunkerPath::isBelongRunningApp(root))
            continue;
        bool inside = false;
        for (const QString& folder : scannedFolders) {
            if (root == folder || root.startsWith(folder + QLatin1Char('/'))) {
                inside = true;
                break;
            }
        }
        if (inside)
            continue;
        struct stat status {};
        if (::stat(QFile::encodeName(root).constData(), &status) != 0)
            continue;

        auto rootNode = std::make_unique<KwTreeNode>();
        rootNode->setTitle(displayNameForPath(root));
        rootNode->setPath(root);
        rootNode->setSelectState(defaultState);
        rootNode->setImage(KwTreeNode::Image::workspaceIcon(root));
        rootNode->setParentNode(categoryNode);

        quint64 size = 0;
        if (S_ISDIR(status.st_mode)) {
            scannedFolders.append(root);
            if (category == FindJunkerPath::Trash)
                size = scanTrashDirectory(root, rootNode.get(), seenPaths, categoryNode->children());
            else if (sharesPathsWithAnotherRoot(plainRoots, index))
                size = recursiveScanDir(root, rootNode.get(), seenPaths, FindJunkerPath::excludedUserCacheDirNames(),
                                        defaultState, categoryNode->children(), 0, 10);
            else
                size = recursiveScanUnsharedDir(root, rootNode.get(), FindJunkerPath::excludedUserCacheDirNames(),
                                                defaultState, categoryNode->children(), 0, 10);
        } else {
            if (seenPaths.contains(root))
                continue;
            seenPaths.insert(root);
            // A leftover of a removed application shows in the application-junk category only.
            if (containsChatContainerText(root) || residualRoots().contains(root))
                continue;
            size = CommUti::sizeOfFileRef(root);
            categoryNode->children().append(root);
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
