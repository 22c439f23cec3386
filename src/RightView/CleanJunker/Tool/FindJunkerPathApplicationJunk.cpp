/*
 * Gathers cache, log and saved-state folders of a home folder as cleaning targets, each tied to an
 * owner, and decides which of them outlived their application. TargetCollector records what the
 * add functions find, and the first to take a path keeps it. markResidualTargets then fills one
 * set of installed identifiers from application folders, running applications and the registry,
 * and must finish that before it judges an owner. CandidateCollector supplies further possible
 * leftovers, which are judged twice: by their identifier alone when collected, and against the
 * installed set at the end. Nothing is removed here; the result is a list.
 */
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "Platform/ScanFileSystem.h"

#include "Platform/ApplicationRegistry.h"
#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/PlatformFolders.h"
#include "Platform/RunningApplications.h"
#include "Public/CommUti.h"
#include "Door/KwPathSafety.h"
#include "Door/PathStandardizer.h"
#include "Public/PzFeatureTracker.h"
#include "RightView/CleanJunker/Tool/ChatOwners.h"
#include "RightView/CleanJunker/Tool/QvJunkApplicationIndex.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>

namespace {

using Target = ApplicationJunkTarget;
using PathStandardizer::join;

// The kinds of the entries at one call's paths, a final link not followed: the ancestors shared by
// many targets are asked once.
class ItemTypes
{
public:
    explicit ItemTypes(FileOperations& files) : m_files(files) {}

    // Answers from m_modes when the path was asked before. Sibling targets share most of their
    // parent folders, so the walk in reachedThroughLink mostly hits stored answers.
    mode_t ownType(const QString& path)
    {
        const auto found = m_modes.constFind(path);
        if (found != m_modes.cend())
            return *found;
        ItemStatus status;
        // A failed status is stored as mode 0, which S_ISREG, S_ISDIR and S_ISLNK all reject. A
        // missing entry thus counts as neither file, folder nor link, and is not asked about
        // again.
        const mode_t mode = m_files.itemStatus(path, &status, nullptr) ? status.mode : 0;
        m_modes.insert(path, mode);
        return mode;
    }

    // Whether the path or one of its folders below home (home itself excluded) is a symbolic link.
    bool reachedThroughLink(const QString& path, const QString& home)
    {
        // For home "/Users/a" and path "/Users/a/Library/Caches/x" this tests x, Caches and
        // Library, then stops at home. The stop is a plain text comparison, so path and home must
        // both be standardized. The tests for "/", "." and an empty path end the walk when the
        // path does not lie below home.
        QString current = path;
        while (!current.isEmpty() && current != home && current != QLatin1String("/") && current != QLatin1String(".")) {
            if (S_ISLNK(ownType(current)))
                return true;
            current = KwParentPath(current);
        }
        return false;
    }

private:
    FileOperations& m_files;
    // Answers last as long as the collector that owns this object, so a change on disk during one
    // collection goes unnoticed. Each collector starts with an empty table.
    QHash<QString, mode_t> m_modes;
};

// isDirectory is written just when the entry exists and is left untouched otherwise, so a caller
// that reads it must set it beforehand. A link whose target is gone counts as missing, because the
// status is taken through the link.
bool existsFollowingLinks(ScanFileSystem& scanFiles, const QString& path, bool* isDirectory = nullptr)
{
    if (path.isEmpty())
        return false;
    const ScanStatus status = scanFiles.status(QFile::encodeName(path), true);
    if (!status.exists())
        return false;
    if (isDirectory)
        *isDirectory = status.isDirectory();
    return true;
}

// The home folder as the rules compare it: standardized, without a trailing "/".
QString normalizedHome(const QString& homeDirectory) { return PathStandardizer::standardize(homeDirectory); }

// The folder part of a path the way the platform's path call gives it: a trailing "/" is ignored.
QString deletingLastPathComponent(QString path)
{
    // "/var/folders/ab/xyz/T/" loses its final slash first and then gives "/var/folders/ab/xyz";
    // without this step only the slash would go. A lone "/" is kept by the size test.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // The parent of "/T" is "/", where left(0) would give an empty string. A name without a slash
    // has already returned empty, which callers can tell apart from the root.
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// ---- the leftover candidates ------------------------------------------------------------------

class CandidateCollector
{
public:
    // Binds to the FileOperations behind services, which must be non-null and outlive the
    // collector. home must already be standardized, since add compares path prefixes with it.
    CandidateCollector(const FindJunkerPath::Services& services, const QString& home)
        : m_home(home), m_excluded(FindJunkerPath::excludedNames(services)), m_types(*services.files)
    {
    }

    // Adds one entry as a possible leftover. The set of installed identifiers passed here is
    // empty, so just the shape, the system prefixes and the exclusions are tested;
    // markResidualTargets repeats the test with the real set before it uses a candidate.
    void add(const QString& relative, const QString& identifier, const QString& residualType)
    {
        // Chat data belongs to the chat category alone, so it never becomes a leftover here as well.
        if (ChatOwners::contains(identifier) ||
            !FindJunkerPath::isResidualBundleIdentifier(identifier, QSet<QString>(), m_excluded))
            return;
        const QString full = PathStandardizer::standardize(join(m_home, relative));
        // The path must still lie below home once standardized. The slash is part of the prefix,
        // so with home "/Users/a" the path "/Users/ab/x" does not pass. A path added earlier keeps
        // its first identifier and type.
        if (!full.startsWith(m_home + QLatin1Char('/')) || m_added.contains(full))
            return;
        // Regular files are accepted beside folders because preferences are single files. A
        // missing entry (mode 0) and an entry that is itself a link both stop here.
        const mode_t type = m_types.ownType(full);
        if (!S_ISREG(type) && !S_ISDIR(type))
            return;
        // The type test above covers the last component; this one catches a linked folder between
        // it and home, whose content may really lie somewhere else.
        if (m_types.reachedThroughLink(full, m_home))
            return;
        m_added.insert(full);
        Target target;
        target.path = full;
        target.owner = identifier;
        target.name = identifier;
        target.kind = Target::Residual;
        target.residualType = residualType;
        m_targets.append(target);
    }

    // Moves the list out, so it has to be the last call on the collector. The same holds for
    // TargetCollector::take.
    ApplicationJunkTargets take() { return std::move(m_targets); }

private:
    QString m_home;
    QSet<QString> m_excluded;
    QSet<QString> m_added;
    ItemTypes m_types;
    ApplicationJunkTargets m_targets;
};

// ---- the application-junk targets ------------------------------------------------------------

struct ApplicationRow {
    QString name;
    // Replaces the kind an add function asks for, except for logs and saved states.
    QString kind;
};

// Display name and kind by bundle identifier. An owner without a row is still collected: it is
// shown under the key it was found by and falls back to the cache kind.
const QHash<QString, ApplicationRow>& applicationTable()
{
    static const QHash<QString, ApplicationRow> table = {
        {QStringLiteral("com.apple.Safari"), {QStringLiteral("Safari"), Target::Browser}},
        {QStringLiteral("com.google.Chrome"), {QStringLiteral("Google Chrome"), Target::Browser}},
        {QStringLiteral("com.microsoft.edgemac"), {QStringLiteral("Microsoft Edge"), Target::Browser}},
        {QStringLiteral("org.mozilla.firefox"), {QStringLiteral("Firefox"), Target::Browser}},
        {QStringLiteral("com.brave.Browser"), {QStringLiteral("Brave"), Target::Browser}},
        {QStringLiteral("com.operasoftware.Opera"), {QStringLiteral("Opera"), Target::Browser}},
        {QStringLiteral("company.thebrowser.Browser"), {QStringLiteral("Arc"), Target::Browser}},
        {QStringLiteral("com.microsoft.VSCode"), {QStringLiteral("Visual Studio Code"), Target::Cache}},
        {QStringLiteral("com.todesktop.230313mzl4w4u92"), {QStringLiteral("Cursor"), Target::Cache}},
        {QStringLiteral("com.codeium.windsurf"), {QStringLiteral("Windsurf"), Target::Cache}},
        {QStringLiteral("cn.trae.app"), {QStringLiteral("Trae CN"), Target::Cache}},
        {QStringLiteral("com.valvesoftware.steam"), {QStringLiteral("Steam"), Target::Cache}},
    };
    return table;
}

// Maps folder names that are not identifiers to the application using them. Matching is exact and
// case-sensitive. Each identifier on the right also has a row in applicationTable, which supplies
// the name to show; a new entry here without one would be shown by its folder name.
const QHash<QString, QString>& folderOwnerTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Code"), QStringLiteral("com.microsoft.VSCode")},
        {QStringLiteral("Cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92")},
        {QStringLiteral("Windsurf"), QStringLiteral("com.codeium.windsurf")},
        {QStringLiteral("Trae CN"), QStringLiteral("cn.trae.app")},
        {QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("Google"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("Microsoft Edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("BraveSoftware"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("Arc"), QStringLiteral("company.thebrowser.Browser")},
    };
    return table;
}

// Folders of package managers and build tools, which the developer-tool category covers.
bool isPackageManagerName(const QString& name)
{
    static const QSet<QString> names = {QStringLiteral("Homebrew"), QStringLiteral("CocoaPods"), QStringLiteral("pnpm"),
                                        QStringLiteral("Yarn"), QStringLiteral("npm")};
    return names.contains(name);
}

// Compilers and build tools whose entries in the per-user cache folder get the developer-cache
// kind. markResidualTargets tests that kind first; otherwise "org.llvm.clang", which has the shape
// of a bundle identifier and may match no installed application, could pass for a leftover.
bool isDeveloperToolOwner(const QString& owner)
{
    static const QSet<QString> owners = {QStringLiteral("clang"), QStringLiteral("org.swift.swiftpm"),
                                         QStringLiteral("org.llvm.clang"), QStringLiteral("org.cmake.cmake")};
    return owners.contains(owner);
}

// The owner a folder name or identifier stands for; an updater's ".ShipIt" folder belongs to its
// application.
QString ownerForKey(const QString& key)
{
    // A key the table does not know stands for itself, so identifiers pass through unchanged.
    // "Google" becomes "com.google.Chrome", while "com.microsoft.VSCode.ShipIt" is not in the
    // table and ends as "com.microsoft.VSCode".
    QString owner = folderOwnerTable().value(key, key);
    static const QString shipIt = QStringLiteral(".ShipIt");
    if (owner.endsWith(shipIt))
        owner.chop(shipIt.size());
    return owner;
}

class TargetCollector
{
public:
    // Keeps a reference to services, which must therefore outlive the collector. home is expected
    // in standardized form, as the link walk compares against it.
    TargetCollector(const FindJunkerPath::Services& services, const QString& home)
        : m_services(services), m_home(home), m_excluded(FindJunkerPath::excludedNames(services)),
          m_types(*services.files)
    {
    }

    // The folder the listings start from; it is the same one add joins its relative paths to, so a
    // name that was listed leads back to the same entry.
    const QString& home() const { return m_home; }

    // Callers may offer paths that do not exist: add drops a path that is missing, not a folder,
    // already taken or reached through a link. The add functions rely on this and simply try fixed
    // lists of names. key is a folder name or an identifier, and serves as the display name if
    // applicationTable has no row for its owner.
    void add(const QString& relative, const QString& key, const QString& kind)
    {
        const QString full = PathStandardizer::standardize(join(m_home, relative));
        const QString owner = ownerForKey(key);
        if (ChatOwners::contains(owner) || m_excluded.contains(owner))
            return;
        bool isDirectory = false;
        // The first test follows links to learn whether a folder is there; the link test after it
        // then refuses one that was reached that way. isDirectory starts false because a missing
        // entry leaves it unwritten.
        if (!existsFollowingLinks(*m_services.scanFiles, full, &isDirectory) || !isDirectory || m_taken.contains(full))
            return;
        if (m_types.reachedThroughLink(full, m_home))
            return;
        // Logs and saved states stay what they are; anything else takes the application's kind.
        const auto row = applicationTable().constFind(owner);
        const bool known = row != applicationTable().cend();
        // A folder "Google" offered as cache becomes a browser target named "Google Chrome".
        // Offered as logs it gets the same name but stays logs, which markResidualTargets needs
        // later to choose the leftover type.
        const QString finalKind = kind == Target::Logs || kind == Target::State ? kind : known ? row->kind : Target::Cache;
        append(full, owner, known ? row->name : key, finalKind);
    }

    // An entry of the per-user cache folder: files count too, and the path is taken as listed.
    void addPerUserCacheEntry(const DirectoryEnumerator::Entry& entry)
    {
        if (!entry.isDirectory() && !entry.isRegularFile())
            return;
        if (m_taken.contains(entry.path))
            return;
        // The entry's own name is the key, so an updater's folder is credited to its application
        // here too.
        const QString owner = ownerForKey(entry.name);
        if (m_excluded.contains(owner))
            return;
        const auto row = applicationTable().constFind(owner);
        const bool known = row != applicationTable().cend();
        // The single place that assigns the developer-cache kind. It goes before the table's kind,
        // and unknown owners become plain caches.
        const QString kind = isDeveloperToolOwner(owner) ? Target::DeveloperCache : known ? row->kind : Target::Cache;
        append(entry.path, owner, known ? row->name : entry.name, kind);
    }

    ApplicationJunkTargets take() { return std::move(m_targets); }

private:
    void append(const QString& path, const QString& owner, const QString& name, const QString& kind)
    {
        // A path is marked as taken just when its target is stored, so an offer that was refused
        // does not block a later one for the same path.
        m_taken.insert(path);
        Target target;
        target.path = path;
        target.owner = owner;
        target.name = name;
        target.kind = kind;
        m_targets.append(target);
    }

    const FindJunkerPath::Services& m_services;
    QString m_home;
    QSet<QString> m_excluded;
    // Shared by both ways of adding. It makes the order of the add functions matter: the first
    // accepted offer settles owner, name and kind.
    QSet<QString> m_taken;
    ItemTypes m_types;
    ApplicationJunkTargets m_targets;
};

// Takes a path relative to home because the callers need that same relative path again when they
// hand an entry to TargetCollector::add.
QList<DirectoryEnumerator::Entry> listHomeFolder(const QString& home, const QString& relative)
{
    return DirectoryEnumerator::contentsOfDirectory(join(home, relative));
}

// On macOS the per-user cache folder "C" sits beside the temporary folder "T". From
// "/var/folders/ab/xyz/T/" the parent is "/var/folders/ab/xyz", and the folder listed is
// "/var/folders/ab/xyz/C".
void addPerUserCacheFolder(TargetCollector& collector)
{
    const QString temporary = PlatformFolders::perUserTemporaryDirectory();
    const QString parent = deletingLastPathComponent(temporary);
    if (parent.isEmpty())
        return;
    const QString folder = PathStandardizer::standardize(join(parent, QStringLiteral("C")));
    // The temporary folder may be set to another place. With "/tmp" the parent is "/" and the
    // result "/C", which fails here, so no unrelated folder named "C" is listed. Both spellings
    // are accepted because "/var" is a link to "/private/var".
    if (!folder.startsWith(QLatin1String("/private/var/folders/")) && !folder.startsWith(QLatin1String("/var/folders/")))
        return;
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (entry.name.startsWith(QLatin1Char('.')) || isPackageManagerName(entry.name))
            continue;
        collector.addPerUserCacheEntry(entry);
    }
}

void addLibraryCaches(TargetCollector& collector)
{
    const QString folder = QStringLiteral("Library/Caches");
    // Names are gathered first so that they can be sorted; this gives the cache targets the same
    // order whatever order the listing has. The other add functions keep the listing's order.
    QStringList names;
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), folder))
        names.append(entry.name);
    std::sort(names.begin(), names.end()); // plain UTF-16 order, not the user's collation
    for (const QString& name : names)
        if (!isPackageManagerName(name) && !name.startsWith(QLatin1Char('.')))
            collector.add(join(folder, name), name, Target::Cache);
}

// A log file lying directly in the folder is not offered as a target, since add accepts folders.
// The leftover candidates do take such a file if its name has the shape of an identifier.
void addLibraryLogs(TargetCollector& collector)
{
    const QString folder = QStringLiteral("Library/Logs");
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), folder))
        if (entry.name != QLatin1String("DiagnosticReports") && entry.name != QLatin1String("CoreSimulator"))
            collector.add(join(folder, entry.name), entry.name, Target::Logs);
}

void addSavedStates(TargetCollector& collector)
{
    const QString folder = QStringLiteral("Library/Saved Application State");
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), folder)) {
        if (PathStandardizer::extension(entry.name) != QLatin1String("savedState"))
            continue;
        // The key names the application while the path keeps the full entry name.
        // "com.acme.Tool~1.savedState" loses its extension and then everything from the last "~",
        // which leaves "com.acme.Tool" as the key.
        QString key = PathStandardizer::withoutExtension(entry.name);
        const qsizetype tilde = key.lastIndexOf(QLatin1Char('~'));
        if (tilde >= 0)
            key.truncate(tilde);
        collector.add(join(folder, entry.name), key, Target::State);
    }
}

// The folder name builds the path and the identifier from the metadata names the owner, as the two
// can differ. Just caches and logs inside the container are offered; its documents and preferences
// are not.
void addContainers(TargetCollector& collector)
{
    const QString containers = QStringLiteral("Library/Containers");
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), containers)) {
        const QString identifier = FindJunkerPath::containerIdentifierAtPath(entry.path, entry.name);
        const QString base = QStringLiteral("Library/Containers/%1/Data/Library").arg(entry.name);
        // For this one identifier the Caches folder is left out, while its logs and network caches
        // are still offered.
        if (identifier != QLatin1String("com.readdle.SparkDesktop.appstore"))
            collector.add(join(base, QStringLiteral("Caches")), identifier, Target::Cache);
        collector.add(join(base, QStringLiteral("Logs")), identifier, Target::Logs);
        collector.add(join(base, QStringLiteral("WebKit/WebsiteData/NetworkCache")), identifier, Target::Cache);
        collector.add(join(base, QStringLiteral("WebKit/NetworkCache")), identifier, Target::Cache);
    }
}

// The space after "Profile" is part of the prefix: "Profile 1" counts as a profile, "Profiles"
// does not.
bool isChromiumProfileName(const QString& name)
{
    return name == QLatin1String("Default") || name == QLatin1String("Guest Profile") ||
           name.startsWith(QLatin1String("Profile "));
}

// Tries each cache name in the browser's data folder and in each of its profiles. A browser with
// "Default" and "Profile 1" gives 3 folders times 8 names, 24 offers, of which add keeps those
// that exist. Profile folders themselves are not offered, since they also hold bookmarks, history
// and logins.
void addChromiumBrowsers(TargetCollector& collector)
{
    static const QList<std::pair<QString, QString>> browsers = {
        {QStringLiteral("Google/Chrome"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("Microsoft Edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("BraveSoftware/Brave-Browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("com.operasoftware.Opera"), QStringLiteral("com.operasoftware.Opera")},
        {QStringLiteral("Arc/User Data"), QStringLiteral("company.thebrowser.Browser")},
    };
    static const QStringList cacheFolders = {
        QStringLiteral("Cache"),         QStringLiteral("Code Cache"),  QStringLiteral("GPUCache"),
        QStringLiteral("DawnCache"),     QStringLiteral("GrShaderCache"), QStringLiteral("ShaderCache"),
        QStringLiteral("Media Cache"),   QStringLiteral("Service Worker/CacheStorage"),
    };
    // The owner is passed as a finished identifier, because the folder may be a nested path such
    // as "Arc/User Data" that folderOwnerTable could not resolve.
    for (const auto& [folder, owner] : browsers) {
        const QString data = join(QStringLiteral("Library/Application Support"), folder);
        QStringList profiles = {data}; // the data folder holds caches of its own
        for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), data))
            if (isChromiumProfileName(entry.name))
                profiles.append(join(data, entry.name));
        for (const QString& profile : profiles)
            for (const QString& cache : cacheFolders)
                collector.add(join(profile, cache), owner, Target::Browser);
    }
}

// Covers the caches kept inside the profiles. The browser's folder in Library/Caches comes in
// through addLibraryCaches and gets the same owner by way of folderOwnerTable.
void addFirefox(TargetCollector& collector)
{
    const QString profiles = QStringLiteral("Library/Application Support/Firefox/Profiles");
    const QString owner = QStringLiteral("org.mozilla.firefox");
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), profiles)) {
        collector.add(join(join(profiles, entry.name), QStringLiteral("cache2")), owner, Target::Browser);
        collector.add(join(join(profiles, entry.name), QStringLiteral("startupCache")), owner, Target::Browser);
    }
}

void addSafari(TargetCollector& collector)
{
    const QString owner = QStringLiteral("com.apple.Safari");
    collector.add(QStringLiteral("Library/WebKit/com.apple.Safari/WebsiteData/NetworkCache"), owner, Target::Browser);
    collector.add(QStringLiteral("Library/WebKit/com.apple.Safari/NetworkCache"), owner, Target::Browser);
}

// Offers the network caches alone, because WebsiteData also holds what sites store for the user.
// The paths addSafari took are offered again here and dropped as already taken.
void addWebKit(TargetCollector& collector)
{
    const QString folder = QStringLiteral("Library/WebKit");
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), folder)) {
        collector.add(join(join(folder, entry.name), QStringLiteral("WebsiteData/NetworkCache")), entry.name, Target::Cache);
        collector.add(join(join(folder, entry.name), QStringLiteral("NetworkCache")), entry.name, Target::Cache);
    }
}

// Looks one level into each support folder for exact, case-sensitive cache names. "Foo/Code Cache"
// is offered with "Foo" as its key; such a plain name is not an identifier yet, and
// markResidualTargets tries to match it to an installed application.
void addApplicationSupportCaches(TargetCollector& collector)
{
    static const QSet<QString> cacheNames = {
        QStringLiteral("Cache"),     QStringLiteral("Caches"),      QStringLiteral("Code Cache"),
        QStringLiteral("GPUCache"),  QStringLiteral("DawnCache"),   QStringLiteral("ShaderCache"),
        QStringLiteral("GrShaderCache"), QStringLiteral("media-cache"),
    };
    const QString support = QStringLiteral("Library/Application Support");
    for (const DirectoryEnumerator::Entry& application : listHomeFolder(collector.home(), support)) {
        const QString folder = join(support, application.name);
        for (const DirectoryEnumerator::Entry& entry : listHomeFolder(collector.home(), folder))
            if (cacheNames.contains(entry.name))
                collector.add(join(folder, entry.name), application.name, Target::Cache);
    }
}

// Overlaps with addApplicationSupportCaches, which runs earlier and has already taken names such
// as "Cache" and "GPUCache" with the same owner. What this adds are "CachedData", "Crashpad", the
// nested service worker cache and the logs.
void addEditors(TargetCollector& collector)
{
    static const QList<std::pair<QString, QString>> editors = {
        {QStringLiteral("Code"), QStringLiteral("com.microsoft.VSCode")},
        {QStringLiteral("Cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92")},
        {QStringLiteral("Windsurf"), QStringLiteral("com.codeium.windsurf")},
        {QStringLiteral("Trae CN"), QStringLiteral("cn.trae.app")},
    };
    static const QStringList cacheFolders = {
        QStringLiteral("Cache"),       QStringLiteral("Code Cache"),   QStringLiteral("GPUCache"),
        QStringLiteral("CachedData"),  QStringLiteral("DawnCache"),    QStringLiteral("ShaderCache"),
        QStringLiteral("GrShaderCache"), QStringLiteral("Service Worker/CacheStorage"),
        QStringLiteral("Crashpad"),    QStringLiteral("media-cache"),
    };
    for (const auto& [folder, owner] : editors) {
        const QString data = join(QStringLiteral("Library/Application Support"), folder);
        for (const QString& cache : cacheFolders)
            collector.add(join(data, cache), owner, Target::Cache);
        collector.add(join(data, QStringLiteral("logs")), owner, Target::Logs);
    }
}

void addFixedApplications(TargetCollector& collector)
{
    const QString steam = QStringLiteral("com.valvesoftware.steam");
    collector.add(QStringLiteral("Library/Application Support/Steam/appcache"), steam, Target::Cache);
    collector.add(QStringLiteral("Library/Application Support/Steam/depotcache"), steam, Target::Cache);
    collector.add(QStringLiteral("Library/Application Support/Steam/steamapps/shadercache"), steam, Target::Cache);
    collector.add(QStringLiteral("Library/Application Support/Steam/logs"), steam, Target::Logs);

    // "Adobe" has no row in either table, so it stays both owner and display name. A plain word
    // lacks the shape of an identifier, so these folders cannot turn into leftovers under that
    // owner.
    const QString adobe = QStringLiteral("Adobe");
    collector.add(QStringLiteral("Library/Application Support/Adobe/Common/Media Cache Files"), adobe, Target::Cache);
    collector.add(QStringLiteral("Library/Application Support/Adobe/Common/Media Cache"), adobe, Target::Cache);

    // Lies directly in the home folder, outside Library. With no row in applicationTable, the
    // target is named after the identifier.
    collector.add(QStringLiteral("Dropbox/.dropbox.cache"), QStringLiteral("com.getdropbox.dropbox"), Target::Cache);
}

// ---- the marking ------------------------------------------------------------------------------

bool hasThreeLabels(const QString& identifier) { return identifier.count(QLatin1Char('.')) >= 2; }

// The registry's answers within one marking pass.
class RegisteredApplications
{
public:
    explicit RegisteredApplications(ApplicationRegistry& registry) : m_registry(registry) {}

    // Returns the application's path, or an empty string if the registry has none. Empty answers
    // are stored as well, so an unknown identifier is asked once. The registry must be reloaded
    // before the first question, or old answers would stay for the whole pass.
    QString applicationFor(const QString& identifier)
    {
        const auto found = m_answers.constFind(identifier);
        if (found != m_answers.cend())
            return *found;
        const QString path = m_registry.applicationForBundleIdentifier(identifier);
        m_answers.insert(identifier, path);
        return path;
    }

private:
    ApplicationRegistry& m_registry;
    QHash<QString, QString> m_answers;
};

// Owners of helper components that sit beside their application rather than inside it.
const QStringList& siblingSuffixes()
{
    // Matching is case-sensitive. No suffix here is the ending of another, so an owner matches at
    // most one and the order has no effect; adding one that breaks this would make the order
    // count.
    static const QStringList suffixes = {
        QStringLiteral(".helper.GPU"), QStringLiteral(".helper.plugin"), QStringLiteral(".helper"),
        QStringLiteral(".FinderSync"), QStringLiteral(".QuickLook"),     QStringLiteral(".installer"),
        QStringLiteral(".Menu"),       QStringLiteral("-Helper"),
    };
    return suffixes;
}

} // namespace

// Matches whole names, so "com.apple.akd" is excluded but "com.apple.akd.x" is not by this set.
// isResidualBundleIdentifier refuses "com.apple." by prefix anyway; these entries matter to
// TargetCollector, which drops an excluded owner altogether, even as an ordinary cache.
const QSet<QString>& FindJunkerPath::excludedUserCacheDirNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set = {
            QStringLiteral("com.apple.HomeKit"),
            QStringLiteral("CloudKit"),
            QStringLiteral("com.apple.homed"),
            QStringLiteral("com.apple.ap.adprivacyd"),
            QStringLiteral("com.apple.findmy"),
            QStringLiteral("com.apple.icloud.searchpartyd"),
            QStringLiteral("com.apple.akd"),
            QStringLiteral("com.apple.apsd"),
            QStringLiteral("com.apple.bird"),
            QStringLiteral("com.apple.cloudd"),
            QStringLiteral("com.apple.cloudpaird"),
            QStringLiteral("com.apple.coreservicesd"),
            QStringLiteral("com.apple.coresymbolicationd"),
            QStringLiteral("com.apple.kext.caches"),
            QStringLiteral("MobileActivation"),
            QStringLiteral("OnDemandResources"),
            QStringLiteral("com.apple.tccd"),
            QStringLiteral("com.apple.security"),
            QStringLiteral("com.apple.MobileBackup"),
            QStringLiteral("com.apple.Keychain"),
        };
        // The program's own usage counters: never a leftover of some removed application.
        set.insert(PzFeatureTracker::folderName);
        return set;
    }();
    return names;
}

QSet<QString> FindJunkerPath::excludedNames(const Services& services)
{
    // The union is a new set, so the shared fixed set stays unchanged. Callers build it once and
    // keep it rather than ask for it per entry.
    return excludedUserCacheDirNames() + services.ownNames;
}

bool FindJunkerPath::isResidualBundleIdentifier(const QString& identifier, const QSet<QString>& installedBundleIDs,
                                                const QSet<QString>& excluded)
{
    // The pattern must cover the whole string. "com.acme.Tool" fits; "Google" and "com.acme" have
    // too few labels, and a name with a space or "~" fails. This keeps ordinary folder names from
    // being taken for removed applications.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9-]*(\\.[A-Za-z0-9_-]+){2,}")));
    if (!shape.match(identifier).hasMatch())
        return false;
    // Components of the system often belong to no application bundle, and a group container can be
    // shared by several applications, so a missing match proves nothing for either.
    if (identifier.startsWith(QLatin1String("com.apple.")) || identifier.startsWith(QLatin1String("group.")))
        return false;
    if (excluded.contains(identifier))
        return false;
    if (installedBundleIDs.contains(identifier))
        return false;
    // A component of an installed application (its identifier extended by dots) or the
    // application of an installed component is still installed.
    for (qsizetype dot = identifier.indexOf(QLatin1Char('.')); dot >= 0; dot = identifier.indexOf(QLatin1Char('.'), dot + 1))
        if (installedBundleIDs.contains(identifier.left(dot)))
            return false;
    // The added dot limits the match to whole labels: an installed "com.acme.Tool.Agent" protects
    // "com.acme.Tool", whereas "com.acme.Toolbox" does not.
    const QString asParent = identifier + QLatin1Char('.');
    return std::none_of(installedBundleIDs.cbegin(), installedBundleIDs.cend(),
                        [&asParent](const QString& installed) { return installed.startsWith(asParent); });
}

QString FindJunkerPath::containerIdentifierAtPath(const QString& path, const QString& fallback)
{
    // The metadata is read only as the regular file it should be; the file's own type is checked
    // on the opened file, and a link in its place is refused rather than followed.
    const std::optional<QVariantMap> metadata = BundleInfoReader::readDictionaryFile(
        join(path, QStringLiteral(".com.apple.containermanagerd.metadata.plist")), false);
    if (!metadata)
        return fallback;
    const QVariant identifier = metadata->value(QStringLiteral("MCMMetadataIdentifier"));
    // The type is tested before the text because toString() would turn a number into a string too.
    // A missing key gives an invalid value, which also fails the type test and leads to the
    // fallback.
    if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
        return fallback;
    return identifier.toString();
}

// Collects without knowing what is installed, so data of installed applications is in the result
// as well. markResidualTargets needs these owners for its registry questions and filters the list
// afterwards.
ApplicationJunkTargets FindJunkerPath::residualCandidateTargetsForHomeDirectory(const Services& services,
                                                                                const QString& homeDirectory)
{
    const QString home = normalizedHome(homeDirectory);
    CandidateCollector candidates(services, home);

    struct LibraryFolder {
        QString folder;
        QString residualType;
        QString extension;
    };
    // An extension, where given, is required and cut off: "com.acme.Tool.plist" gives
    // "com.acme.Tool". Rows without one take the whole name as the identifier, since cutting at
    // the last dot would damage it.
    const LibraryFolder folders[] = {
        {QStringLiteral("Library/Preferences"), Target::PreferencesType, QStringLiteral("plist")},
        {QStringLiteral("Library/Saved Application State"), Target::CacheType, QStringLiteral("savedState")},
        {QStringLiteral("Library/Application Support"), Target::SupportType, QString()},
        {QStringLiteral("Library/Caches"), Target::CacheType, QString()},
        {QStringLiteral("Library/Logs"), Target::LogsType, QString()},
    };
    for (const LibraryFolder& row : folders) {
        for (const DirectoryEnumerator::Entry& entry : listHomeFolder(home, row.folder)) {
            // Also skips hidden preference files such as ".GlobalPreferences.plist", which belong
            // to the user's settings as a whole.
            if (entry.name.startsWith(QLatin1Char('.')))
                continue;
            QString identifier = entry.name;
            if (!row.extension.isEmpty()) {
                if (PathStandardizer::extension(entry.name) != row.extension)
                    continue;
                identifier = PathStandardizer::withoutExtension(entry.name);
            }
            candidates.add(join(row.folder, entry.name), identifier, row.residualType);
        }
    }

    // Editors and a mail client keep data outside the usual folders.
    const QString vsCode = QStringLiteral("com.microsoft.VSCode");
    // The identifier is passed outright because names like ".vscode" or "Code" do not have its
    // shape. The loop above has offered "Code" under its own name and had it refused, so its path
    // is still free here. Whether the application is really gone is decided in
    // markResidualTargets.
    candidates.add(QStringLiteral(".vscode"), vsCode, Target::LibraryType);
    candidates.add(QStringLiteral(".vscode-shared"), vsCode, Target::LibraryType);
    candidates.add(QStringLiteral("Library/Application Support/Code"), vsCode, Target::SupportType);
    const QString cursor = QStringLiteral("com.todesktop.230313mzl4w4u92");
    candidates.add(QStringLiteral(".cursor"), cursor, Target::LibraryType);
    candidates.add(QStringLiteral("Library/Application Support/Cursor"), cursor, Target::SupportType);
    candidates.add(QStringLiteral("Library/Application Support/Windsurf"), QStringLiteral("com.codeium.windsurf"),
                   Target::SupportType);
    const QString thunderbird = QStringLiteral("org.mozilla.thunderbird");
    candidates.add(QStringLiteral("Library/Thunderbird"), thunderbird, Target::LibraryType);
    candidates.add(QStringLiteral("Library/Application Support/Thunderbird"), thunderbird, Target::SupportType);

    const QString containers = QStringLiteral("Library/Containers");
    for (const DirectoryEnumerator::Entry& entry : listHomeFolder(home, containers)) {
        const QString identifier = containerIdentifierAtPath(entry.path, entry.name);
        // The path is built from the folder's own name, never from the identifier the metadata
        // claims, so a crafted metadata file cannot point anywhere else.
        const QString base = QStringLiteral("Library/Containers/%1/Data/Library").arg(entry.name);
        // Five Library folders are offered, not the container itself, so documents the user keeps
        // in it are not among the candidates.
        candidates.add(join(base, QStringLiteral("Application Support")), identifier, Target::SupportType);
        candidates.add(join(base, QStringLiteral("Caches")), identifier, Target::CacheType);
        candidates.add(join(base, QStringLiteral("Preferences")), identifier, Target::PreferencesType);
        candidates.add(join(base, QStringLiteral("Saved Application State")), identifier, Target::CacheType);
        candidates.add(join(base, QStringLiteral("Logs")), identifier, Target::LogsType);
    }
    return candidates.take();
}

// Works in fixed stages: gather what is installed, ask the registry about the owners, settle each
// target's owner and kind, then append candidates. An identifier missed in the first stages makes
// live data look like a leftover, so a new source of installed applications belongs before the
// loop that changes the targets.
void FindJunkerPath::markResidualTargets(const Services& services, ApplicationJunkTargets& targets,
                                         const QString& homeDirectory)
{
    QvJunkApplicationIndex index(*services.codeSigning);
    // A reference to the index's own set, not a copy: identifiers inserted below and those held by
    // the index have to be seen together by the later tests.
    QSet<QString>& installed = index.identifiers();
    const QSet<QString> excluded = excludedNames(services);
    RegisteredApplications registered(*services.applications);
    // The registry is read afresh for every scan, as the index is, so applications installed or
    // removed in between are seen. Besides the application folders it takes in the applications
    // the uninstaller lists (the top level of its folders, the desktop and downloads among them).
    ApplicationRegistry::setListedApplicationFolders(CommUti::applicationPaths());
    // Comes after the folder list is set, so that the reload can take it into account, and before
    // registered is first asked, because that object keeps its answers.
    services.applications->reload();

    // The extension is compared in lower case, so "Tool.APP" counts. The callback returns false
    // for a package to keep the walk out of bundles, which can hold thousands of files.
    for (const QString& folder : ApplicationRegistry::applicationFolders(homeDirectory)) {
        DirectoryEnumerator::enumerateDeeply(folder, true, [&index](const DirectoryEnumerator::Entry& entry) {
            if (PathStandardizer::extension(entry.name).toLower() == QLatin1String("app"))
                index.addBundleAtURL(entry.path);
            return !DirectoryEnumerator::isPackage(entry);
        });
    }

    // A running application may sit outside the folders walked above, for instance on a mounted
    // disk image. Identifier and path are used independently, so one of them is enough to count.
    for (const RunningApplication& application : services.running->runningApplications()) {
        if (!application.bundleIdentifier.isEmpty())
            installed.insert(application.bundleIdentifier);
        if (!application.bundlePath.isEmpty())
            index.addBundleAtURL(application.bundlePath);
    }

    // Taken before the registry questions, because the owners of these candidates have to be asked
    // about too.
    const ApplicationJunkTargets candidates = residualCandidateTargetsForHomeDirectory(services, homeDirectory);

    // Applications the registry knows under an owner or one of its parents (down to three labels).
    QSet<QString> tried;
    // Takes its own copy of the owner and shortens it label by label. "com.acme.Tool.helper.GPU"
    // asks for itself, then "com.acme.Tool.helper", then "com.acme.Tool", and stops at "com.acme".
    // Meeting an owner already tried ends the walk, since its parents were tried with it.
    auto tryRegistered = [&](QString owner) {
        while (hasThreeLabels(owner) && !tried.contains(owner)) {
            tried.insert(owner);
            const QString application = registered.applicationFor(owner);
            // The registry may still list an application that has been deleted, so its path must
            // exist on disk before the identifier counts as installed.
            if (!application.isEmpty() && existsFollowingLinks(*services.scanFiles, application)) {
                installed.insert(owner);
                index.addBundleAtURL(application);
            }
            owner.truncate(owner.lastIndexOf(QLatin1Char('.')));
        }
    };
    // std::as_const keeps the loop from detaching the shared list, which would copy it for mere
    // reading.
    for (const Target& target : std::as_const(targets))
        tryRegistered(target.owner);
    for (const Target& candidate : candidates)
        tryRegistered(candidate.owner);

    // Runs after the last bundle is added, so groups of applications found through the registry
    // are included. Data stored under a group's name then counts as belonging to an installed
    // application.
    for (auto it = index.groupOwners().cbegin(); it != index.groupOwners().cend(); ++it)
        installed.insert(it.key());

    QSet<QString> takenPaths;
    // The owners as collected, gathered in a pass of their own. The loop below rewrites owners as
    // it goes, so reading them there would make the sibling rule depend on the order of the
    // targets.
    QSet<QString> originalOwners;
    for (const Target& target : std::as_const(targets))
        if (!target.owner.isEmpty())
            originalOwners.insert(target.owner);

    for (Target& target : targets) {
        // Who the owner really is: an application name borne by one bundle, a bundle embedded in an
        // application, or a helper component beside an application that has targets of its own.
        const QString byName = index.uniqueOwnerForName(target.owner);
        if (!byName.isEmpty()) {
            target.owner = byName;
            target.identityEvidence = Target::InfoPlistEvidence;
        } else if (index.names().value(target.owner).size() >= 2) {
            // Choosing one of them would be a guess. With the name itself in the set, the target
            // keeps its owner instead of falling into the group of other applications' caches
            // below.
            installed.insert(target.owner); // several installed applications bear the name
        }

        const auto host = index.hostOwners().constFind(target.owner);
        if (host != index.hostOwners().cend()) {
            // An embedded "com.acme.Tool.Extension" passes its data to the host "com.acme.Tool".
            // An empty host leaves the owner as it is, and the sibling rule is not tried in that
            // case either.
            if (!host->isEmpty() && *host != target.owner) {
                target.owner = *host;
                target.identityEvidence = Target::EmbeddedBundleEvidence;
            }
        } else {
            for (const QString& suffix : siblingSuffixes()) {
                if (!target.owner.endsWith(suffix))
                    continue;
                const QString application = target.owner.chopped(suffix.size());
                // "com.acme.Tool.helper" is credited to "com.acme.Tool" if that owner was among
                // the collected targets. Otherwise the helper keeps its own identifier and is
                // judged by it.
                if (originalOwners.contains(application)) {
                    target.owner = application;
                    target.identityEvidence = Target::SiblingComponentEvidence;
                    break;
                }
            }
        }

        // Keeps the resolved owner, because the branches below may replace owner with a pseudo
        // owner shared by many targets.
        target.sourceOwner = target.owner;
        takenPaths.insert(target.path);
        const bool hasApplication = !registered.applicationFor(target.owner).isEmpty();

        // The order of these branches matters: developer caches come first so that an
        // identifier-like tool name is not judged as a leftover. The next branch refuses
        // "com.apple." owners, which leaves them to the one after it. A target that fits no branch
        // keeps its own owner and kind.
        if (target.kind == Target::DeveloperCache) {
            target.owner = Target::DeveloperToolCachesOwner;
            target.name = Target::DeveloperToolCachesName;
        } else if (isResidualBundleIdentifier(target.owner, installed, excluded)) {
            // Must be set before kind is overwritten, as it is derived from it. Logs stay logs;
            // caches, browser data and saved states all become the cache type.
            target.residualType = target.kind == Target::Logs ? Target::LogsType : Target::CacheType;
            target.kind = Target::Residual;
        } else if (target.owner.startsWith(QLatin1String("com.apple.")) && !hasApplication) {
            // Reached when the registry knows no application for the identifier, as with
            // background services. A system application it does know, such as a browser, keeps its
            // own entry.
            target.owner = Target::SystemComponentsOwner;
            target.name = Target::SystemComponentsName;
        } else if (!installed.contains(target.owner) && !index.hostOwners().contains(target.owner) && !hasApplication &&
                   target.identityEvidence.isEmpty()) {
            // Catches what can be neither tied to an installed application nor called a leftover,
            // for example a folder "Foo" that matches no bundle name. Any identity evidence from
            // the steps above keeps a target out of this group.
            target.owner = Target::OtherApplicationCachesOwner;
            target.name = Target::OtherApplicationCachesName;
        }
    }

    for (const Target& candidate : candidates) {
        // Judged again, now with the full installed set. A cache folder "com.acme.Gone" may
        // already be a target and is skipped by its path, while the preferences file of the same
        // application is appended.
        if (takenPaths.contains(candidate.path) || !isResidualBundleIdentifier(candidate.owner, installed, excluded))
            continue;
        targets.append(candidate);
        takenPaths.insert(candidate.path);
    }
}

ApplicationJunkTargets FindJunkerPath::applicationJunkTargetsForHomeDirectory(const Services& services,
                                                                               const QString& homeDirectory)
{
    // The collector gets the standardized home, while markResidualTargets receives the folder as
    // given and has it standardized where the candidates are collected.
    TargetCollector collector(services, normalizedHome(homeDirectory));
    // The order of these calls is the order of the result, and it decides which function gets a
    // path that two of them offer. addSafari, for one, runs before the general addWebKit.
    addPerUserCacheFolder(collector);
    addLibraryCaches(collector);
    addLibraryLogs(collector);
    addSavedStates(collector);
    addContainers(collector);
    addChromiumBrowsers(collector);
    addFirefox(collector);
    addSafari(collector);
    addWebKit(collector);
    addApplicationSupportCaches(collector);
    addEditors(collector);
    addFixedApplications(collector);
    ApplicationJunkTargets targets = collector.take();
    // Runs once over the complete list, because the sibling rule needs the owners of all targets.
    // It changes the list in place and appends the leftovers.
    markResidualTargets(services, targets, homeDirectory);
    return targets;
}
