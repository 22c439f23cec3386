/*
 * Finds what starts without the user and turns it into records. A scan walks
 * StartupSource::table(), scanSource picks the reader for the row, and the readers append to one
 * of two lists, agents or daemons with helper tools, each behind its own lock. A path already in
 * the list is skipped, so a record keeps its identity from one refresh to the next. Login items
 * are not kept here but made anew at each reading. refreshedList runs the whole course: prune,
 * scan, read the login items, merge.
 */
#include "RightView/StarupItems/Tool/StartupItemSources.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/LoginItemList.h"
#include "Platform/PropertyList.h"
#include "Public/AppServices.h"
#include "Door/PathStandardizer.h"

#include <QFile>
#include <QSet>
#include <sys/stat.h>

using PathNames::extension;
using PathNames::join;
using PathNames::lastComponent;
using PathNames::withoutExtension;

namespace {

// Both suffixes are compared with case, so a name ending in ".APP" or ".PLIST" is not matched.
const QLatin1String kPlistSuffix(".plist");
const QLatin1String kAppSuffix(".app");

// Each blank-separated word with its first letter in upper case and the rest in lower case.
QString capitalized(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Only white space starts a new word: "my-tool HELPER" becomes "My-tool Helper".
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            out += c;
            wordStart = true;
        } else {
            out += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return out;
}

// The entry as the guarded deleter will reach it through files, with its mount. When it cannot be
// reached that way (a link among its folders, or it went meanwhile), or there is nothing to reach it
// through, what the folder's listing saw stands, so its removal still acts on that entry alone.
ListedItem listingOf(FileOperations* files, const DirectoryEnumerator::Entry& entry)
{
    ListedItem listing;
    if (files && files->listItem(QFile::encodeName(entry.path), &listing, nullptr))
        return listing;
    // S_IFMT keeps just the file-type bits, so permissions play no part in this identity.
    return ListedItem(QFile::encodeName(entry.path),
                      ItemIdentity{entry.device, entry.inode, 0, mode_t(entry.mode & S_IFMT)});
}

// What path leads to once every link on it is followed (0: nothing). Asked only of what the system
// would start or open through the path (an agent's program, the application bundle holding it, a
// login item), which it reaches through any link, and only to name a record or pick its icon; an
// entry the page lists is looked at without following (listingOf, isStillListed).
mode_t leadsTo(const QString& path) { return DirectoryEnumerator::describeFollowingLinks(path).mode; }

// A path that leads to nothing gives mode 0, which S_ISDIR does not take for a folder, so
// existence needs no test of its own.
bool leadsToFolder(const QString& path) { return S_ISDIR(leadsTo(path)); }

} // namespace

StartupItemSources::Services StartupItemSources::Services::from(const AppServices& app)
{
    // Filled by position, so the order here must follow the order in which Services declares its
    // members.
    return {StartupItemFolders::platformFolders(), app.loginItems, app.files};
}

StartupItemSources::StartupItemSources(Services services) : m_services(std::move(services)) {}

// ---- Naming ----

QString StartupItemSources::getItemTypeString(int kind)
{
    // The parameter is a plain int, so a value outside the named kinds is possible and gets the
    // text for unknown.
    switch (kind) {
    case LoginItemKind: return QStringLiteral("登录项");
    case LaunchAgentKind: return QStringLiteral("启动代理");
    case LaunchDaemonKind: return QStringLiteral("系统服务");
    case PreferencePaneKind: return QStringLiteral("系统偏好设置");
    default: return QStringLiteral("未知");
    }
}

const QStringList& StartupItemSources::skipWords()
{
    // Built once, at the first call, which the language makes safe across threads. The words must
    // be in lower case, because the label's part is lowered before it is looked up here.
    static const QStringList words = {QStringLiteral("homebrew"), QStringLiteral("launchd"), QStringLiteral("agent"),
                                      QStringLiteral("daemon"),   QStringLiteral("service"), QStringLiteral("velmora")};
    return words;
}

QString StartupItemSources::getDisplayNameFromLabel(const QString& label)
{
    if (label.isEmpty())
        return QString();
    const QStringList parts = label.split(QLatin1Char('.'));
    // The last part names the item unless it is a generic word: "com.example.agent" gives "agent",
    // which is skipped for "example", shown as "Example". A label that is only "agent" has no
    // earlier part and becomes "Agent".
    QString part = parts.last();
    if (parts.size() >= 2 && skipWords().contains(part.toLower()))
        part = parts.at(parts.size() - 2);
    // A label such as "com.example." ends in an empty part; the whole label is then returned
    // unchanged.
    return part.isEmpty() ? label : capitalized(part);
}

std::optional<QString> StartupItemSources::getProgramPathFromPlist(const QString& plistPath)
{
    const std::optional<QVariantMap> plist = PropertyList::readDictionary(plistPath);
    if (!plist)
        return std::nullopt;
    // The first of ProgramArguments is tried before Program. It counts only as a string that is an
    // absolute path: with ["sh", "-c"] and a Program of "/bin/sh", the answer is "/bin/sh".
    const QVariant arguments = plist->value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() == QMetaType::QVariantList) {
        const QVariantList list = arguments.toList();
        if (!list.isEmpty() && list.first().typeId() == QMetaType::QString
            && list.first().toString().startsWith(QLatin1Char('/')))
            return list.first().toString();
    }
    const QVariant program = plist->value(QStringLiteral("Program"));
    if (program.typeId() == QMetaType::QString && program.toString().startsWith(QLatin1Char('/')))
        return program.toString();
    // Reached when neither key holds an absolute path. The caller treats this like an unreadable
    // property list and names the record from its label.
    return std::nullopt;
}

std::optional<QString> StartupItemSources::findAppBundleFromPath(const QString& program) const
{
    // A program that is itself a bundle is taken as it is, provided it leads to something; no
    // search by name follows when it does not.
    if (program.endsWith(kAppSuffix))
        return leadsTo(program) != 0 ? std::optional<QString>(program) : std::nullopt;
    // The innermost application bundle on the program's path.
    const QStringList parts = program.split(QLatin1Char('/'));
    // Later matches overwrite earlier ones, which makes the innermost bundle win. For
    // "/Applications/A.app/Contents/B.app/Contents/MacOS/b" the index ends at 4, the place of
    // B.app. The last part is left out because the suffix test above has dealt with it.
    qsizetype bundleEnd = -1;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i).endsWith(kAppSuffix))
            bundleEnd = i;
    }
    if (bundleEnd < 0)
        return std::nullopt;
    // The first part is the empty text before the leading slash, so joining gives an absolute path
    // again: parts 0 to 4 become "/Applications/A.app/Contents/B.app".
    const QString bundle = parts.mid(0, bundleEnd + 1).join(QLatin1Char('/'));
    if (leadsToFolder(bundle))
        return bundle;
    // The bundle is gone: an application elsewhere that carries the program's name.
    const QString name = lastComponent(program);
    // The first match in folder order wins. Without the file service no candidate can be checked,
    // and the search finds nothing.
    for (const QString& folder : m_services.folders.applicationFolders()) {
        for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
            if (!entry.name.endsWith(kAppSuffix))
                continue;
            // An entry of that name, whatever it is: a link counts as the link it is.
            const QString candidate = join(entry.path, QStringLiteral("Contents/MacOS/") + name);
            if (m_services.files && m_services.files->itemStatus(candidate, nullptr, nullptr))
                return entry.path;
        }
    }
    return std::nullopt;
}

QString StartupItemSources::displayName(const QString& path)
{
    const QString name = lastComponent(path);
    // The size test keeps a folder named just ".app" from losing its whole name. A plain file that
    // ends in ".app" keeps its suffix, since only folders count as applications.
    const bool application = name.endsWith(kAppSuffix) && name.size() > kAppSuffix.size() && leadsToFolder(path);
    return application ? withoutExtension(name) : name;
}

QString StartupItemSources::loginItemPath(const QUrl& url)
{
    // URLs that are not local files still give their decoded path, so such an entry can be listed
    // and matched.
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
    // Only folders are standardized. loginItems makes record paths with this method and the
    // remover compares entries through it, so a change here affects both.
    if (!path.isEmpty() && leadsToFolder(path))
        path = PathStandardizer::standardize(path);
    return path;
}

// ---- Scans ----

JtLoginStartItemPtr StartupItemSources::recordForPropertyList(const QString& path, const QString& label,
                                                              const StartupSource& source) const
{
    // The record is returned without its listing; scanDirectory fills that in, because only it has
    // the directory entry.
    auto record = std::make_shared<JtLoginStartItem>(source.source);
    record->path = path;
    record->bundleID = label;
    record->isSystemApp = source.source == JtLoginStartItem::Source::LaunchDaemon;
    record->subName = getItemTypeString(source.kind);
    // Name and icon are looked for from best to weakest: the application holding the program, then
    // the program itself for the icon alone, then the label and the property list. An unreadable
    // property list therefore still gives a full record.
    if (const std::optional<QString> program = getProgramPathFromPlist(path)) {
        if (const std::optional<QString> application = findAppBundleFromPath(*program)) {
            record->name = displayName(*application);
            record->iconPath = *application;
        }
        // Reached with an empty icon path when no application was found. The program serves only
        // if it still leads to something.
        if (record->iconPath.isEmpty() && leadsTo(*program) != 0)
            record->iconPath = *program;
    }
    if (record->name.isEmpty()) {
        record->name = getDisplayNameFromLabel(label);
        if (record->name.isEmpty())
            record->name = label;
    }
    if (record->iconPath.isEmpty())
        record->iconPath = path;
    return record;
}

void StartupItemSources::scanSource(const StartupSource& source, JtLoginStartItemList& list)
{
    // A table row without a folder has nothing to scan.
    if (!source.folder)
        return;
    // source.folder points to a method of StartupItemFolders, so the path is worked out anew at
    // each scan. The parentheses are needed because a call binds tighter than the member-pointer
    // operator.
    const QString folder = (m_services.folders.*source.folder)();
    switch (source.read) {
    case StartupSource::Read::PropertyLists:
        scanDirectory(folder, list, source);
        break;
    case StartupSource::Read::SupportFolder:
        scanAppSupportHelpers(folder, list, source);
        break;
    case StartupSource::Read::ApplicationLoginItems:
        scanInstalledAppLoginItems(folder, list, source);
        break;
    case StartupSource::Read::HelperTools:
        scanPrivilegedHelperTools(folder, list);
        break;
    // These come from the session's list through loginItems(), not from a folder.
    case StartupSource::Read::SessionLoginItems:
        break;
    }
}

void StartupItemSources::scanDirectory(const QString& folder, JtLoginStartItemList& list, const StartupSource& source)
{
    if (isStopped())
        return;
    // The whole list is taken in, not just this folder's records, because several table rows feed
    // the same list. The row that finds a path first decides its kind text, and the record from an
    // earlier scan stays the same object.
    QSet<QString> known;
    for (const JtLoginStartItemPtr& record : list)
        known.insert(record->path);
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        // Stopping keeps what was appended so far; a later scan skips those paths and adds the
        // rest.
        if (isStopped())
            return;
        if (!entry.name.endsWith(kPlistSuffix))
            continue;
        const QString path = join(folder, entry.name);
        if (known.contains(path))
            continue;
        // The label is taken from the file name, not from a key inside the property list.
        JtLoginStartItemPtr record = recordForPropertyList(path, withoutExtension(entry.name), source);
        // Set before the record enters the list, so that no listed record lacks the identity its
        // removal and isStillListed rely on.
        record->listing = listingOf(m_services.files, entry);
        list.append(record);
        known.insert(path);
    }
}

void StartupItemSources::scanAppSupportHelpers(const QString& folder, JtLoginStartItemList& list,
                                               const StartupSource& source)
{
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (isStopped())
            return;
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        // Two layouts are tried under each entry. For "Foo" in "/Library/Application Support", the
        // first is "/Library/Application Support/Foo/Library/LaunchAgents".
        for (const char* agents : {"Library/LaunchAgents", "Library/Application Support/Library/LaunchAgents"})
            scanDirectory(join(entry.path, QLatin1String(agents)), list, source);
    }
}

void StartupItemSources::scanInstalledAppLoginItems(const QString& folder, JtLoginStartItemList& list,
                                                    const StartupSource& source)
{
    // The applications are named by this folder, but their login-item folders are read in both
    // places. If folder is the user's own, the second reading meets only known paths and adds
    // nothing. As scanDirectory does the reading, only property lists are taken.
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (isStopped())
            return;
        if (!entry.name.endsWith(kAppSuffix))
            continue;
        // Only applications of this folder are looked at, here and in the user's folder.
        for (const QString& applications : {folder, m_services.folders.userApplications()})
            scanDirectory(join(applications, entry.name + QStringLiteral("/Contents/Library/LoginItems")), list, source);
    }
}

void StartupItemSources::scanPrivilegedHelperTools(const QString& folder, JtLoginStartItemList& list)
{
    if (isStopped())
        return;
    QSet<QString> known;
    for (const JtLoginStartItemPtr& record : list)
        known.insert(record->path);
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        // Helper tools have no suffix to go by, so every entry whose name does not start with a
        // dot is taken, once per path.
        if (entry.name.startsWith(QLatin1Char('.')) || known.contains(entry.path))
            continue;
        auto record = std::make_shared<JtLoginStartItem>(JtLoginStartItem::Source::PrivilegedHelperTool);
        record->path = entry.path;
        record->name = entry.name;
        record->isSystemApp = true;
        record->subName = QStringLiteral("特权帮助工具");
        record->iconPath = entry.path;
        record->listing = listingOf(m_services.files, entry);
        list.append(record);
        known.insert(entry.path);
    }
}

void StartupItemSources::scanLaunchAgents()
{
    // Held for the whole scan, disk reading included, so the main thread may wait in forget or
    // launchAgentsList. The readers called from here must not take this lock again, since
    // std::mutex is not recursive.
    std::lock_guard lock(m_agentsLock);
    for (const StartupSource& source : StartupSource::table()) {
        if (source.source == JtLoginStartItem::Source::LaunchAgent)
            scanSource(source, m_launchAgentsList);
    }
}

void StartupItemSources::scanLaunchDaemons()
{
    // Daemons and helper tools share one list and so one lock; forget and shownList depend on the
    // same pairing.
    std::lock_guard lock(m_daemonsLock);
    for (const StartupSource& source : StartupSource::table()) {
        if (source.source == JtLoginStartItem::Source::LaunchDaemon
            || source.source == JtLoginStartItem::Source::PrivilegedHelperTool)
            scanSource(source, m_launchDaemonsList);
    }
}

// ---- Login items and the shown list ----

std::optional<JtLoginStartItemList> StartupItemSources::loginItems()
{
    const std::optional<QList<LoginItemList::Item>> snapshot =
        m_services.loginItems ? m_services.loginItems->snapshot() : std::nullopt;
    // No value means the list could not be read, which callers must tell apart from a list with no
    // entries.
    if (!snapshot)
        return std::nullopt;
    JtLoginStartItemList records;
    for (const LoginItemList::Item& item : *snapshot) {
        const QString path = item.url.isEmpty() ? QString() : loginItemPath(item.url);
        if (path.isEmpty())
            continue;
        auto record = std::make_shared<JtLoginStartItem>(JtLoginStartItem::Source::LoginItem);
        record->path = path;
        record->iconPath = path;
        record->name = displayName(path);
        if (record->name.isEmpty())
            record->name = lastComponent(path);
        // The kind text of a login item is its extension rather than a text from
        // getItemTypeString.
        record->subName = extension(lastComponent(path));
        records.append(record);
    }
    return records;
}

JtLoginStartItemList StartupItemSources::shownList(const JtLoginStartItemList& loginItems)
{
    // Login items go in first and so win over an agent or daemon with the same path; agents in
    // turn win over daemons.
    JtLoginStartItemList shown = loginItems;
    QSet<QString> paths;
    for (const JtLoginStartItemPtr& record : shown)
        paths.insert(record->path);
    // Each lock is held only while its own list is copied, and the two are never held together
    // here, so no lock order arises between them.
    const auto mergeFrom = [&](std::mutex& lock, const JtLoginStartItemList& list) {
        std::lock_guard guard(lock);
        for (const JtLoginStartItemPtr& record : list) {
            if (paths.contains(record->path))
                continue;
            shown.append(record);
            paths.insert(record->path);
        }
    };
    mergeFrom(m_agentsLock, m_launchAgentsList);
    mergeFrom(m_daemonsLock, m_launchDaemonsList);
    return shown;
}

bool StartupItemSources::isStillListed(const JtLoginStartItem& record) const
{
    // The scanned spelling of the path is preferred, as it belongs to the recorded identity;
    // record.path serves when there is no listing.
    const QByteArray path = record.listing.path.isEmpty() ? QFile::encodeName(record.path) : record.listing.path;
    if (!m_services.files)
        return true; // nothing to look with: what the scan listed stands
    ListedItem now;
    Error error;
    // Only a clear answer that nothing is there drops the record. Another error, such as a refused
    // look, keeps it, so a passing failure does not empty the page.
    if (!m_services.files->listItem(path, &now, &error))
        return !FileOperations::isNoSuchItem(error); // one that cannot be looked at stays as listed
    // With a known identity, a different entry at the same path counts as gone. Without one, the
    // presence of any entry there is enough.
    return !record.listing.identity.isKnown() || record.listing.identity.isSameEntry(now.identity);
}

void StartupItemSources::refreshSources()
{
    // Pruning must come before the scans, which skip known paths. A property list replaced by
    // another of the same name is dropped here and then listed afresh with its new identity; in
    // the other order it would be missing until the next refresh.
    const auto prune = [this](std::mutex& lock, JtLoginStartItemList& list) {
        std::lock_guard guard(lock);
        list.removeIf([this](const JtLoginStartItemPtr& record) { return !isStillListed(*record); });
    };
    prune(m_agentsLock, m_launchAgentsList);
    prune(m_daemonsLock, m_launchDaemonsList);
    scanLaunchAgents();
    scanLaunchDaemons();
}

std::optional<JtLoginStartItemList> StartupItemSources::refreshedList()
{
    refreshSources();
    const std::optional<JtLoginStartItemList> logins = loginItems();
    // The agent and daemon lists have been refreshed by now even if the login items cannot be
    // read; only the merged list is withheld.
    if (!logins)
        return std::nullopt;
    return shownList(*logins);
}

void StartupItemSources::forget(const JtLoginStartItemPtr& record)
{
    // The record must not be null. It is taken out by identity, so another record with the same
    // path stays, and one that is no longer listed changes nothing.
    switch (record->source) {
    case JtLoginStartItem::Source::LaunchAgent: {
        std::lock_guard lock(m_agentsLock);
        m_launchAgentsList.removeAll(record);
        break;
    }
    case JtLoginStartItem::Source::LaunchDaemon:
    case JtLoginStartItem::Source::PrivilegedHelperTool: {
        std::lock_guard lock(m_daemonsLock);
        m_launchDaemonsList.removeAll(record);
        break;
    }
    // Login items are in neither list, so there is nothing to take out.
    case JtLoginStartItem::Source::LoginItem:
        break;
    }
}

int StartupItemSources::addLoginItems(const QList<QUrl>& urls)
{
    // A refused URL does not stop the others: of 3 with 1 refused, the answer is 2. Without a
    // login-item list it is 0.
    int added = 0;
    for (const QUrl& url : urls) {
        if (m_services.loginItems && m_services.loginItems->insertItemLast(url))
            ++added;
    }
    return added;
}

JtLoginStartItemList StartupItemSources::launchAgentsList() const
{
    // The returned copy is made before the lock is released, so a later scan cannot change the
    // caller's list. The records in it are still the shared ones.
    std::lock_guard lock(m_agentsLock);
    return m_launchAgentsList;
}

JtLoginStartItemList StartupItemSources::launchDaemonsList() const
{
    std::lock_guard lock(m_daemonsLock);
    return m_launchDaemonsList;
}
