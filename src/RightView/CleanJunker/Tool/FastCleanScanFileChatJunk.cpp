// The chat-application category of the junk scanner: caches, logs and received media of the chat
// applications, one node per application, with fixed sub-folders that sort QQ's and WeChat's data
// by kind.

#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "Platform/ScanFileSystem.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/PlatformFolders.h"
#include "Public/CommUti.h"
#include "Door/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "RightView/CleanJunker/Tool/ParentSelectState.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Both titles must equal the first string of their entry in FindJunkerPath::socialToolsCachePaths.
// The fixed sub-folders and the media walks depend on that match, so a title changed only in the
// table turns that application into a plain list of leaves.
const QString qqTitle = QStringLiteral("QQ");
const QString weChatTitle = QStringLiteral("微信");

// "~/x" with the home folder in place of "~".
QString expandTilde(const QString& path, const QString& home)
{
    // With home "/Users/me", "~/Library" becomes "/Users/me/Library", because mid(1) keeps the
    // slash. "~bob/x" matches neither test and stays as it is.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

bool existsFollowingLinks(ScanFileSystem& scanFiles, const QString& path)
{
    return scanFiles.status(QFile::encodeName(path), true).exists();
}

// A folder itself, not a link to one: the searches below never follow links, so a link cycle
// cannot make them endless and nothing outside the application's data is taken in.
bool isPlainFolder(FileOperations& files, const QString& path)
{
    // A failed status query counts as "not a folder", so the searches pass over an unreadable or
    // missing path just as they pass over a file.
    ItemStatus status;
    return files.itemStatus(path, &status, nullptr) && status.isDirectory();
}

// Compares names exactly, case included, and ignores the entry's type. A file or link of that name
// is found too, which is why callers check the joined path with isPlainFolder before listing it.
bool holdsEntry(const QList<DirectoryEnumerator::Entry>& entries, const QString& name)
{
    return std::any_of(entries.cbegin(), entries.cend(), [&name](const auto& entry) { return entry.name == name; });
}

// The select state given to an application's node, and the bundle whose icon it shows. The bundle
// path plays no part in finding junk.
struct ApplicationLook {
    qint32 state;
    QString bundle;
};

// The state fits what scanSocialTools gives the nodes below: 1 throughout for WeChat, 0 throughout
// for the five after it, and a mix for QQ, whose Logs are 1 and the rest 0, hence 2. The scan does
// not work the application's own state out again, so a change to the children's states needs a
// matching change here.
ApplicationLook lookForTitle(const QString& title)
{
    if (title == QStringLiteral("QQ"))
        return {2, QStringLiteral("/Applications/QQ.app")};
    if (title == QStringLiteral("微信") || title == QStringLiteral("WeChat"))
        return {1, QStringLiteral("/Applications/WeChat.app")};
    if (title == QStringLiteral("钉钉"))
        return {0, QStringLiteral("/Applications/DingTalk.app")};
    if (title == QStringLiteral("Telegram"))
        return {0, QStringLiteral("/Applications/Telegram.app")};
    if (title == QStringLiteral("WhatsApp"))
        return {0, QStringLiteral("/Applications/WhatsApp.app")};
    if (title == QStringLiteral("Slack"))
        return {0, QStringLiteral("/Applications/Slack.app")};
    if (title == QStringLiteral("飞书"))
        return {0, QStringLiteral("/Applications/Lark.app")};
    // Reached only by a title not listed above: it starts at 0 and borrows QQ's icon. A new
    // application in the table needs its own line here.
    return {0, QStringLiteral("/Applications/QQ.app")};
}

std::unique_ptr<KwTreeNode> makeSubFolder(const QString& title, qint32 state, KwTreeNode* application)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setTitle(title);
    node->setSelectState(state);
    node->setImage(KwTreeNode::Image::systemImage(QStringLiteral("Folder")));
    // The parent link is set while the caller's vector still owns the node. attachSubFolders hands
    // the node to the application later, and only if it was filled.
    node->setParentNode(application);
    return node;
}

// Stores the size twice, as a number and as text. Both are needed, since sumOfChildTexts reads the
// text and never the number.
std::unique_ptr<KwTreeNode> makeLeaf(const QString& path, const QString& title, qint32 state, quint64 size)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setPath(path);
    node->setTitle(title);
    node->setSelectState(state);
    node->setImage(KwTreeNode::Image::workspaceIcon(path));
    node->setNodeSize(qint64(size));
    node->setSize(CommUti::convertVolSpace(size));
    return node;
}

// The sum of the children's size texts read back into bytes. These sums carry the texts'
// rounding, which is what the user sees added up.
quint64 sumOfChildTexts(const KwTreeNode& node)
{
    quint64 sum = 0;
    for (const auto& child : node.detailChildren())
        sum += CommUti::volSpaceFromString(child->size());
    return sum;
}

// Sizes each sub-folder from its children's texts and attaches those that have children, in order.
void attachSubFolders(std::vector<std::unique_ptr<KwTreeNode>>& subFolders, KwTreeNode* application)
{
    // Runs once per application, after all its paths are scanned, because the sums are taken here
    // and children added later would not be counted.
    for (auto& subFolder : subFolders) {
        const quint64 sum = sumOfChildTexts(*subFolder);
        subFolder->setNodeSize(qint64(sum));
        subFolder->setSize(CommUti::convertVolSpace(sum));
        // The move leaves a null pointer in the vector, so the sub-folders must not be reached
        // through it afterwards. Those without children stay behind and are destroyed with the
        // vector.
        if (!subFolder->detailChildren().empty())
            application->appendChild(std::move(subFolder));
    }
}

} // namespace

// Lists the paths of every application in the table, present on disk or not, with the home folder
// filled in. scanApplicationTargets uses the list to keep these folders out of its own category,
// so both categories follow one table.
QStringList FastCleanScanFile::chatApplicationPaths(const QString& home)
{
    QStringList paths;
    for (const auto& entry : FindJunkerPath::socialToolsCachePaths()) {
        // Index 0 holds the title, so the paths start at 1.
        for (qsizetype index = 1; index < entry.second.size(); ++index)
            paths.append(expandTilde(entry.second.at(index), home));
    }
    return paths;
}

// Builds one node per application of the table and returns the category's total in bytes. Each
// listed path becomes a leaf or is handed to a media walk that fills the sub-folders; these are
// attached only once all paths are done.
quint64 FastCleanScanFile::scanSocialTools(KwTreeNode* node)
{
    const QString home = PlatformFolders::homeDirectory();
    quint64 categoryTotal = 0;
    for (const auto& entry : FindJunkerPath::socialToolsCachePaths()) {
        const QStringList& values = entry.second;
        // An entry needs its title and at least one path; this also guards the at(0) below.
        if (values.size() < 2)
            continue;
        const QString title = values.at(0);
        const ApplicationLook look = lookForTitle(title);
        auto application = std::make_unique<KwTreeNode>();
        application->setTitle(title);
        application->setSelectState(look.state);
        application->setImage(KwTreeNode::Image::workspaceIcon(look.bundle));

        // Sub-folders of QQ: Caches, Logs, Video, File, Emoji, Ptt, Pic, Avatar. Of WeChat: Caches
        // and the received photos, videos and audio.
        std::vector<std::unique_ptr<KwTreeNode>> subFolders;
        // The order is a contract: the calls below address these sub-folders by position, 0 for
        // Caches to 7 for Avatar. Inserting a name in the middle would send data to the wrong
        // sub-folder.
        if (title == qqTitle) {
            for (const auto& [name, state] : {std::pair{"Caches", 0}, {"Logs", 1}, {"Video", 0}, {"File", 0},
                                              {"Emoji", 0}, {"Ptt", 0}, {"Pic", 0}, {"Avatar", 0}})
                subFolders.push_back(makeSubFolder(QString::fromUtf8(name), state, application.get()));
        } else if (title == weChatTitle) {
            // Position 0 takes cache leaves, and 1 to 3 are passed to the media walk as photo,
            // video and audio. For the other applications the vector stays empty, so no branch
            // they can reach may index it.
            for (const char* name : {"Caches", "Photo files received via wechat", "Video files received via wechat",
                                     "Audio files received via wechat"})
                subFolders.push_back(makeSubFolder(QString::fromUtf8(name), 1, application.get()));
        }

        quint64 total = 0;
        for (qsizetype index = 1; index < values.size(); ++index) {
            const QString& listed = values.at(index);
            const QString path = expandTilde(listed, home);
            if (!existsFollowingLinks(*m_services.paths.scanFiles, path))
                continue;
            // Matches ".../Application Support/QQ" but not ".../Application
            // Support/com.tencent.qq/Application Data/Avatar", where "com" follows the slash. That
            // path becomes an ordinary leaf in the next branch.
            if (title == qqTitle && path.contains(QLatin1String("Application Support/QQ"))) {
                scanQQMediaPaths(path, subFolders[0].get(), subFolders[1].get(), subFolders[2].get(),
                                 subFolders[3].get(), subFolders[4].get(), subFolders[5].get(), subFolders[6].get(),
                                 subFolders[7].get(), &total);
            } else if (title != weChatTitle) {
                // Takes QQ's remaining paths and all paths of the applications without
                // sub-folders. The leaf hangs directly on the application: QQ's cache path appears
                // there as "com.tencent.qq", not under "Caches".
                const quint64 size = CommUti::sizeOfFileRef(path);
                application->appendChild(makeLeaf(path, PathStandardizer::lastComponent(path), 0, size));
                total += size;
            } else if (listed.contains(QLatin1String("Library/Caches")) || listed.contains(QLatin1String("profiles"))) {
                // From here on the title is WeChat's. The tests read the listed text rather than
                // the expanded path, so the name of the home folder cannot influence them.
                const quint64 size = CommUti::sizeOfFileRef(path);
                const QString leafTitle = listed.contains(QLatin1String("profiles"))
                    ? QStringLiteral("profiles")
                    : PathStandardizer::lastComponent(path);
                subFolders[0]->appendChild(makeLeaf(path, leafTitle, 1, size));
                total += size;
            } else if (path.contains(QLatin1String("Application Support/com.tencent.xinWeChat"))) {
                // Holds for both the container's folder and the one in the user's own Library.
                // Both walks add to the same three sub-folders and the same total.
                scanWeChatMediaPaths(path, subFolders[1].get(), subFolders[2].get(), subFolders[3].get(), &total);
            } else {
                // WeChat's other paths, such as its Logs and "cacheDir", become leaves directly on
                // the application, with state 1 like the rest of its data.
                const quint64 size = CommUti::sizeOfFileRef(path);
                application->appendChild(makeLeaf(path, PathStandardizer::lastComponent(path), 1, size));
                total += size;
            }
            reportVisitedPath(path);
        }

        // Attaching comes before updateNodeStates, which reaches only nodes already hanging on the
        // application.
        attachSubFolders(subFolders, application.get());
        if (title == weChatTitle)
            updateNodeStates(application.get());

        // This total is added up during the scan, not taken from the sub-folders' texts, so it may
        // differ slightly from the sum of the sizes shown below it.
        application->setNodeSize(qint64(total));
        application->setSize(CommUti::convertVolSpace(total));
        categoryTotal += total;
        // Each amount added to the total comes with an appended node. An application dropped here
        // therefore had a total of 0, and the category's total stays right.
        if (!application->detailChildren().empty())
            node->appendChild(std::move(application));
    }
    return categoryTotal;
}

// Calls itself downwards until a folder holds one of the two message folders. For
// "root/v/account/Message/MessageTemp/chat/Image", root and v hold neither, account holds
// "Message", and that holds "MessageTemp", so each folder in there is treated as a chat.
void FastCleanScanFile::scanWeChatMediaPaths(const QString& folder, KwTreeNode* photoNode, KwTreeNode* videoNode,
                                             KwTreeNode* audioNode, quint64* totalSize)
{
    if (!isPlainFolder(*m_services.paths.files, folder))
        return;
    const QList<DirectoryEnumerator::Entry> entries = DirectoryEnumerator::contentsOfDirectory(folder);
    // The chat folders sit in "MessageTemp" or, without one, in "Message" - where an account keeps
    // them one level further down, in "Message/MessageTemp", and then only there. Further up, the
    // search goes down each folder until it meets one of them.
    QString messages;
    if (holdsEntry(entries, QStringLiteral("MessageTemp"))) {
        messages = PathStandardizer::join(folder, QStringLiteral("MessageTemp"));
    } else if (holdsEntry(entries, QStringLiteral("Message"))) {
        messages = PathStandardizer::join(folder, QStringLiteral("Message"));
        if (isPlainFolder(*m_services.paths.files, messages)
            && holdsEntry(DirectoryEnumerator::contentsOfDirectory(messages), QStringLiteral("MessageTemp")))
            messages = PathStandardizer::join(messages, QStringLiteral("MessageTemp"));
    }
    if (!messages.isEmpty()) {
        // A message folder that is a file or a link ends the search at this level; the
        // neighbouring folders are not tried instead.
        if (!isPlainFolder(*m_services.paths.files, messages))
            return;
        for (const auto& chat : DirectoryEnumerator::contentsOfDirectory(messages)) {
            if (chat.isDirectory())
                scanWeChatChatDirectory(chat.path, photoNode, videoNode, audioNode, totalSize);
        }
    } else {
        for (const auto& entry : entries) {
            if (entry.isDirectory())
                scanWeChatMediaPaths(entry.path, photoNode, videoNode, audioNode, totalSize);
        }
    }
}

// Looks only at the chat's direct sub-folders and matches their names exactly. All chats share the
// three kind nodes, so one of those can hold many children titled "Image" that differ only in
// path.
void FastCleanScanFile::scanWeChatChatDirectory(const QString& folder, KwTreeNode* photoNode, KwTreeNode* videoNode,
                                                KwTreeNode* audioNode, quint64* totalSize)
{
    for (const auto& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (!entry.isDirectory())
            continue;
        KwTreeNode* kind = nullptr;
        if (entry.name == QLatin1String("Image"))
            kind = photoNode;
        else if (entry.name == QLatin1String("Video"))
            kind = videoNode;
        else if (entry.name == QLatin1String("Audio"))
            kind = audioNode;
        else
            continue;
        auto media = std::make_unique<KwTreeNode>();
        media->setPath(entry.path);
        media->setTitle(entry.name);
        // Must be set before scanDirectoryContents runs, because the leaves copy the state of the
        // node they are added to.
        media->setSelectState(1);
        media->setImage(KwTreeNode::Image::workspaceIcon(entry.path));
        media->setParentNode(kind);
        scanDirectoryContents(entry.path, media.get());
        if (media->detailChildren().empty())
            continue;
        // The sum read back from the leaves' texts is also what goes into the application's total,
        // so rounding enters here, unlike for paths measured directly.
        const quint64 sum = sumOfChildTexts(*media);
        media->setNodeSize(qint64(sum));
        media->setSize(CommUti::convertVolSpace(sum));
        kind->appendChild(std::move(media));
        *totalSize += sum;
    }
}

// Expects a fixed layout without searching: "nt_qq_*" account folders in the given folder, each
// with "Cache" and with "nt_data" holding one folder per kind.
void FastCleanScanFile::scanQQMediaPaths(const QString& folder, KwTreeNode* cacheNode, KwTreeNode* logsNode,
                                         KwTreeNode* videoNode, KwTreeNode* fileNode, KwTreeNode* emojiNode,
                                         KwTreeNode* pttNode, KwTreeNode* picNode, KwTreeNode* avatarNode,
                                         quint64* totalSize)
{
    if (!isPlainFolder(*m_services.paths.files, folder))
        return;
    // These are the names on disk, compared with case. "log" and "avatar" are lower case here,
    // although their sub-folders are titled "Logs" and "Avatar".
    const std::pair<const char*, KwTreeNode*> dataFolders[] = {
        {"log", logsNode}, {"Video", videoNode}, {"File", fileNode}, {"Emoji", emojiNode},
        {"Ptt", pttNode},  {"Pic", picNode},     {"avatar", avatarNode}};
    for (const auto& account : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (!account.name.startsWith(QLatin1String("nt_qq_")) || !account.isDirectory())
            continue;
        const QString cache = PathStandardizer::join(account.path, QStringLiteral("Cache"));
        if (existsFollowingLinks(*m_services.paths.scanFiles, cache)) {
            const quint64 size = CommUti::sizeOfFileRef(cache);
            // Titled by the account folder, since every leaf in this sub-folder would otherwise be
            // called "Cache".
            cacheNode->appendChild(makeLeaf(cache, account.name, 0, size));
            *totalSize += size;
        }
        const QString data = PathStandardizer::join(account.path, QStringLiteral("nt_data"));
        // Leaves only this account's media out; its cache has already been added.
        if (!isPlainFolder(*m_services.paths.files, data))
            continue;
        for (const auto& item : DirectoryEnumerator::contentsOfDirectory(data)) {
            KwTreeNode* kind = nullptr;
            for (const auto& [name, node] : dataFolders) {
                if (item.name == QLatin1String(name))
                    kind = node;
            }
            if (!kind || !existsFollowingLinks(*m_services.paths.scanFiles, item.path))
                continue;
            const quint64 size = CommUti::sizeOfFileRef(item.path);
            // For account "nt_qq_ab" and item "Pic" the title is "nt_qq_ab/Pic". The two-argument
            // arg() replaces both places at once, so a "%2" inside a folder name is not replaced
            // in turn.
            auto node = makeLeaf(item.path, QStringLiteral("%1/%2").arg(account.name, item.name),
                                 kind == logsNode ? 1 : 0, size);
            *totalSize += size;
            // The children only show what the item holds. Its size was measured as a whole and is
            // already in the total, so theirs must not be added.
            if (item.isDirectory())
                scanDirectoryContents(item.path, node.get());
            kind->appendChild(std::move(node));
        }
    }
}

// Adds one leaf per entry, folders included, without going deeper. It leaves the node's own size
// alone: the WeChat walk sums the leaves afterwards, while the QQ walk has already set it.
void FastCleanScanFile::scanDirectoryContents(const QString& folder, KwTreeNode* node)
{
    if (!isPlainFolder(*m_services.paths.files, folder))
        return;
    for (const auto& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        const quint64 size = CommUti::sizeOfFileRef(entry.path);
        node->appendChild(makeLeaf(entry.path, entry.name, node->selectState(), size));
    }
}

// Works from the bottom up: a child's descendants are settled before its own state is derived. The
// node passed in is not changed, so the application keeps its state from lookForTitle.
void FastCleanScanFile::updateNodeStates(KwTreeNode* node)
{
    for (const auto& child : node->detailChildren()) {
        if (!child->detailChildren().empty())
            updateNodeStates(child.get());
        child->setSelectState(ParentSelectState::partlyChildCountsAsUnselected(*child));
    }
}
