// The guarded deleter's path-safety rules: the two root lists, what the rules know of one path,
// their verdict, and the confirmation alert.

#include "Door/GetAuthorization.h"

#include "Platform/AlertPresenter.h"
#include "Platform/BundleInfo.h"
#include "Platform/PhysicalPath.h"
#include "Platform/PlatformFolders.h"
#include "Door/KwPathSafety.h"
#include "Door/PathStandardizer.h"

#include <QFile>
#include <algorithm>
#include <cerrno>

namespace {

// Below this file number an item belongs to the file system itself (root folder, reserved inodes).
constexpr quint64 lowestOrdinaryFileNumber = 100;

QStringList standardized(const QStringList& paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const QString& path : paths)
        result.append(PathStandardizer::standardize(path));
    return result;
}

// Every folder that holds path, up to "/", as written and with its links resolved.
QStringList foldersHolding(const QString& path)
{
    QStringList folders;
    for (QString spelled : {PathStandardizer::standardize(path),
                             QFile::decodeName(PhysicalPath::resolvedPath(QFile::encodeName(path)))}) {
        while (spelled.size() > 1 && spelled.startsWith(QLatin1Char('/'))) {
            const qsizetype slash = spelled.lastIndexOf(QLatin1Char('/'));
            spelled = slash == 0 ? QStringLiteral("/") : spelled.left(slash);
            if (!folders.contains(spelled))
                folders.append(spelled);
        }
    }
    return folders;
}

} // namespace

void GetAuthorization::buildSystemBlacklistPaths()
{
    QStringList paths{QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/usr"),
                      QStringLiteral("/bin"),    QStringLiteral("/sbin"),    QStringLiteral("/etc"),
                      QStringLiteral("/var"),    QStringLiteral("/tmp"),     QStringLiteral("/Volumes"),
                      QStringLiteral("/private"), QStringLiteral("/dev"),    QStringLiteral("/cores"),
                      QStringLiteral("/home")};
    const QString identifier = BundleInfo::bundleIdentifier();
    if (!identifier.isEmpty()) {
        paths.append(PlatformFolders::cachesDirectory() + QLatin1Char('/') + identifier);
        const QString support = PlatformFolders::applicationSupportDirectory();
        paths.append(support + QLatin1Char('/') + identifier);
        if (!BundleInfo::bundleName().isEmpty())
            paths.append(support + QLatin1Char('/') + BundleInfo::bundleName());
    }
    m_systemBlacklistPaths = paths;
    m_standardBlacklist = standardized(paths);
}

void GetAuthorization::setupWhitelistPaths()
{
    // Folders first: their contents may go, the folders themselves never.
    const QStringList folders{PlatformFolders::homeDirectory(),
                              QStringLiteral("/private/var/tmp"),
                              QStringLiteral("/private/var/folders"),
                              QStringLiteral("/private/var/log/asl"),
                              QStringLiteral("/Library/Logs"),
                              QStringLiteral("/private/var/log/DiagnosticMessages")};
    const QStringList files{QStringLiteral("/private/var/log/daily.out"),
                            QStringLiteral("/private/var/log/weekly.out"),
                            QStringLiteral("/private/var/log/monthly.out"),
                            QStringLiteral("/private/var/log/fsck_apfs.log"),
                            QStringLiteral("/private/var/log/fsck_apfs_error.log"),
                            QStringLiteral("/private/var/log/fsck_hfs.log")};
    m_userWhitelistPaths = folders + files;
    m_whitelistFolderCount = folders.size();
    m_standardWhitelist = standardized(m_userWhitelistPaths);
    const QString home = PlatformFolders::homeDirectory();
    m_standardHomeSystemFolders = standardized(KwHomeSystemFolders(home));
    m_protectedFolderPaths = m_standardHomeSystemFolders + foldersHolding(home);
    {
        std::lock_guard lock(m_homeSystemFolderLock);
        m_protectedFolders = ProtectedFolders();
    }
    protectedFolders();
}

ProtectedFolders GetAuthorization::protectedFolders() const
{
    // Told by what they are, as they are now and as they were when the deleter was made or last
    // looked: a folder bound at another path, renamed away or made again is still recognised.
    std::lock_guard lock(m_homeSystemFolderLock);
    for (const QString& path : m_protectedFolderPaths) {
        ItemStatus now;
        if (m_services.files && m_services.files->itemStatus(path, &now, nullptr) && now.isDirectory())
            m_protectedFolders.add(now.identity());
    }
    return m_protectedFolders;
}

bool GetAuthorization::isHomeSystemFolder(const QString& standardized, const QString& resolved) const
{
    return m_standardHomeSystemFolders.contains(standardized) || m_standardHomeSystemFolders.contains(resolved);
}

bool GetAuthorization::isHomeSystemFolderEntry(const OpenFolder& folder, const QByteArray& name) const
{
    // An engine may hand over a folder under another name than its own (the shredder renames what
    // it is about to remove, a bind mount shows it at another path): it is told by what it is.
    ItemStatus entry;
    if (!m_services.files->entryStatus(folder, name, &entry, nullptr) || !entry.isDirectory())
        return false;
    return protectedFolders().contains(entry.identity());
}

bool GetAuthorization::isProtectedEntry(const PathFacts& facts, RuleContext& context) const
{
    if (!facts.statusRead || !facts.status.isDirectory())
        return false;
    if (!context.protectedFolders)
        context.protectedFolders = protectedFolders();
    return context.protectedFolders->contains(facts.status.identity());
}

bool GetAuthorization::isRefusal(Verdict verdict) { return verdict != Verdict::Safe && verdict != Verdict::Ask; }

Error GetAuthorization::refusalError(Verdict verdict, const QString& text)
{
    QString reason;
    switch (verdict) {
    case Verdict::RefusedApplication:
    case Verdict::RefusedBundle:
        reason = QStringLiteral("应用程序包及其内容受保护，请用“软件卸载”删除应用程序");
        break;
    case Verdict::RefusedHomeFolder:
        reason = QStringLiteral("系统文件夹不能整个删除，可删除其中的项目");
        break;
    case Verdict::RefusedSystemPath:
        reason = QStringLiteral("系统路径受保护");
        break;
    case Verdict::RefusedFileNumber:
        reason = QStringLiteral("文件系统自身的项目受保护");
        break;
    case Verdict::Ask:
        reason = QStringLiteral("未确认删除");
        break;
    case Verdict::Safe:
        break;
    }
    Error error = makeError(errorDomain, 1002, QStringLiteral("路径不安全，拒绝删除: ") + text);
    if (!reason.isEmpty())
        error.userInfo().insert(failureReasonKey, reason);
    return error;
}

GetAuthorization::PathFacts GetAuthorization::examinePath(const QByteArray& path, const QString& text)
{
    PathFacts facts;
    facts.standardized = PathStandardizer::standardize(text);
    facts.physical = PhysicalPath::standardForm(path);
    FileOperations& files = *m_services.files;
    if (facts.physical.isEmpty() || facts.physical == "/") {
        facts.folderError = Error::posix(facts.physical.isEmpty() ? ENOENT : EBUSY, text);
    } else {
        facts.name = PhysicalPath::nameOf(facts.physical);
        if (files.openFolder(PhysicalPath::folderOf(facts.physical), &facts.ownFolder, &facts.folderError)) {
            facts.folder = &facts.ownFolder;
            facts.statusRead = files.entryStatus(facts.ownFolder, facts.name, &facts.status, &facts.statusError);
        }
    }
    completeResolvedPath(facts);
    return facts;
}

void GetAuthorization::completeResolvedPath(PathFacts& facts)
{
    // Reached through folders opened without following a link, the entry's path is its resolved
    // path already, unless the entry is itself a link: the rules judge a link by where it leads (a
    // dangling one as the entry it is), while the removal takes the link itself.
    if (facts.folder && !(facts.statusRead && facts.status.isSymbolicLink()))
        facts.resolved = PathStandardizer::standardize(QFile::decodeName(facts.physical));
    else
        facts.resolved = PathStandardizer::standardize(KwResolvePath(facts.standardized));
}

bool GetAuthorization::isOrdinaryFileNumber(quint64 inode) { return inode >= lowestOrdinaryFileNumber; }

bool GetAuthorization::passesFileNumberTest(const PathFacts& facts) const
{
    if (!facts.statusRead)
        return true; // nothing there, or nothing readable: the removal itself will tell
    return isOrdinaryFileNumber(facts.status.inode);
}

bool GetAuthorization::isPathSafeToDelete(const QString& path)
{
    if (path.isEmpty())
        return false;
    const PathFacts facts = examinePath(QFile::encodeName(PathStandardizer::folded(path)), path);
    RuleContext context;
    const Verdict verdict = judge(facts, context);
    if (verdict == Verdict::Ask)
        return confirm(facts);
    return verdict == Verdict::Safe;
}

GetAuthorization::Verdict GetAuthorization::judge(const PathFacts& facts, RuleContext& context) const
{
    // R follows every link, a final one included, so a link is judged by what it leads to; a
    // dangling link resolves through its folder and is judged as the entry it is. Removal never
    // follows a link either way.
    const QString& S = facts.standardized;
    const QString& R = facts.resolved;
    if (S.isEmpty())
        return Verdict::RefusedSystemPath;
    const auto fileNumberVerdict = [&] {
        return passesFileNumberTest(facts) ? Verdict::Safe : Verdict::RefusedFileNumber;
    };
    // The home folder and its own system folders are never removed whole, nor a folder that holds
    // the home, under whatever name they are met; what they hold is judged by the rules below.
    if (isHomeSystemFolder(S, R) || isProtectedEntry(facts, context))
        return Verdict::RefusedHomeFolder;

    // Looking up the home folder resolves a path. Every folder these rules build from it ends in
    // "Applications" or is a trash folder (".Trash", or one in a volume's ".Trashes"), so a path
    // that names neither cannot lie in one, and the home folder is looked up only for one that does.
    const auto homeFolder = [&]() -> const QString& {
        if (!context.home)
            context.home = PathStandardizer::standardize(PlatformFolders::homeDirectory());
        return *context.home;
    };

    const QLatin1String applications("Applications");
    for (const QString& folder : {QStringLiteral("/Applications"), QStringLiteral("/System/Applications")}) {
        if (KwPathIsInsideRoot(S, folder) || KwPathIsInsideRoot(R, folder))
            return Verdict::RefusedApplication;
    }
    if (S.contains(applications) || R.contains(applications)) {
        const QString root = PathStandardizer::standardize(homeFolder() + QStringLiteral("/Applications"));
        if (KwPathIsInsideRoot(S, root) || KwPathIsInsideRoot(R, root))
            return Verdict::RefusedApplication;
    }

    if (S.contains(QLatin1String(".Trash"))) {
        if (!context.trashRoots)
            context.trashRoots = trashRoots(homeFolder());
        if (KwIsTrashItem(S, R, *context.trashRoots))
            return fileNumberVerdict();
    }

    const bool inBundle = context.folderInBundle
                              ? *context.folderInBundle
                                    || KwPathContainsProtectedBundle(facts.nameText.isNull() ? QFile::decodeName(facts.name)
                                                                                             : facts.nameText)
                              : KwPathContainsProtectedBundle(S) || KwPathContainsProtectedBundle(R);
    if (inBundle)
        return Verdict::RefusedBundle;

    for (qsizetype i = 0; i < m_standardWhitelist.size(); ++i) {
        const QString& root = m_standardWhitelist.at(i);
        if (root.isEmpty() || !KwPathIsInsideRoot(S, root) || !KwPathIsInsideRoot(R, root))
            continue;
        if (i < m_whitelistFolderCount && (S == root || R == root))
            continue; // a whitelisted folder itself is judged like any other path
        return fileNumberVerdict();
    }

    for (const QString& root : m_standardBlacklist) {
        if (KwPathIsInsideRoot(S, root) || KwPathIsInsideRoot(R, root))
            return Verdict::RefusedSystemPath;
    }
    return Verdict::Ask;
}

bool GetAuthorization::confirm(const PathFacts& facts)
{
    // The alert names the entry the removal would take: the path as it is walked, the system's own
    // top-level links resolved and no other.
    return requestUserConfirmationForPath(facts.physical.isEmpty() ? facts.standardized
                                                                   : QFile::decodeName(facts.physical));
}

QString GetAuthorization::displayPathForAlert(const QString& path)
{
    // A file name may hold line breaks, other control characters and the marks that reorder text;
    // shown as they are, they could make the name look like the alert's own wording or another
    // path. Each is shown as its code point instead.
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        const bool reordering = u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e)
                                || (u >= 0x2066 && u <= 0x2069);
        if (control || reordering)
            shown += QString::asprintf("\\u%04X", unsigned(u));
        else
            shown += c;
    }
    return shown;
}

bool GetAuthorization::requestUserConfirmationForPath(const QString& path)
{
    AlertRequest request;
    request.messageText = QStringLiteral("确认删除文件");
    request.informativeText = QStringLiteral("您确定要删除以下文件吗？\n\n%1\n\n此文件不在标准的可删除路径中，请谨慎操作。")
                                  .arg(displayPathForAlert(path));
    request.buttons = QStringList{QStringLiteral("删除"), QStringLiteral("取消")};
    request.style = AlertRequest::Style::Warning;
    request.icon = AlertRequest::Icon::GenericFile;
    request.iconSize = 64;
    return runAlert(m_services.alerts, request) == 0;
}
