/*
 * Finds the files belonging to an application by comparing entry names in a fixed set of folders
 * with the bundle's name and identifiers. relatedFiles() drives the search: it records the bundle,
 * adds the applications nested in it, scans the folders for the name, the identifier and the
 * identifiers of embedded bundles, then drops repeated paths. One FolderListingCache is passed
 * through a whole search, nested applications included. Names match whole, apart from case, blanks
 * and a few suffixes, never by a part. The size functions count an entry lying inside another only
 * once.
 */
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/PlatformFolders.h"
#include "Public/CommUti.h"
#include "Door/PathStandardizer.h"
#include "RightView/Uninstall/Tool/FolderListingCache.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

const QString appExtension = QStringLiteral("app");

// A value of another type, such as a number, gives an empty string and is not converted.
QString stringValue(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool holdsString(const QVariantMap& info, const QString& key)
{
    return info.value(key).typeId() == QMetaType::QString;
}

// "CFBundleName", else "CFBundleExecutable"; none when neither is a string.
std::optional<QString> nameKeyOf(const QVariantMap& info)
{
    // The first key holding a string wins, even an empty one; AddPathIfExists() later refuses an
    // empty name.
    for (const QString& key : {QStringLiteral("CFBundleName"), QStringLiteral("CFBundleExecutable")})
        if (holdsString(info, key))
            return info.value(key).toString();
    return std::nullopt;
}

bool isDotOrDotDot(const QString& name) { return name == QLatin1String(".") || name == QLatin1String(".."); }

// The name as a listing may hand it out for an entry directly inside a folder.
bool isPlainEntryName(const QString& name)
{
    return !name.isEmpty() && !isDotOrDotDot(name) && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(u'\0'));
}

// Whether the standardized candidate is the standardized folder joined with name: a direct child.
bool isDirectChild(const QString& folder, const QString& name, const QString& candidate)
{
    // Both sides are standardized, so a name that would lead out of the folder or deeper into it
    // fails the comparison.
    const QString parent = PathStandardizer::standardize(folder);
    return PathStandardizer::standardize(candidate) == PathNames::join(parent, name);
}

QString compactKey(const QString& key)
{
    QString compact = key;
    compact.remove(QLatin1Char(' '));
    return compact;
}

// The lower-case names an entry may have to match key: the key and its compact form, alone and
// with each suffix.
QStringList matchingNames(const QString& key)
{
    static const char* const suffixes[] = {"", ".plist", ".savedstate", ".log", ".cache"};
    // "My App" gives "my app", "my app.plist" and so on, then "myapp", "myapp.plist" and so on. A
    // key without blanks has two equal forms, which is why repeats are left out.
    const QString forms[] = {key.toLower(), compactKey(key).toLower()};
    QStringList names;
    for (const QString& form : forms)
        for (const char* suffix : suffixes) {
            const QString name = form + QLatin1String(suffix);
            if (!names.contains(name))
                names.append(name);
        }
    return names;
}

bool isUsableIdentifier(const QString& identifier)
{
    return !identifier.isEmpty() && identifier != QLatin1String(" ");
}

bool leadsToFolder(const QString& path)
{
    return S_ISDIR(DirectoryEnumerator::describeFollowingLinks(path).mode);
}

// Standardized; with resolveFolders, the folders leading to the last component resolved too.
QString comparablePath(const QString& path, bool resolveFolders)
{
    const QString standardized = PathStandardizer::standardize(path);
    if (!resolveFolders || standardized.isEmpty() || standardized == QLatin1String("/"))
        return standardized;
    // The last component stays unresolved so that a link is compared as the entry it is, not as
    // its target. With /x a link to /y, /x/a/b becomes /y/a/b, while /x itself stays /x.
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return standardized;
    const QString folder = slash == 0 ? QStringLiteral("/") : standardized.left(slash);
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist; the standardized text is then
    // the best key left.
    if (resolved.isEmpty())
        return standardized;
    return PathNames::join(resolved, standardized.mid(slash + 1));
}

bool isInside(const QString& path, const QString& root)
{
    if (path == root)
        return true;
    // This root already ends in a slash, so the test below would look one character too far.
    if (root == QLatin1String("/"))
        return path.startsWith(root);
    // The slash test keeps /a/bc out of /a/b. The index is in range: path starts with root and
    // differs from it, so it is longer.
    return path.startsWith(root) && path.at(root.size()) == QLatin1Char('/');
}

// Declared ahead because nestedApps() and relatedFiles() call each other.
std::optional<YbAppItemList> relatedFiles(FileOperations& files, const QString& path, const RelatedFilesFolders& folders,
                                          FolderListingCache& cache, bool withNestedApps);

YbAppItemList nestedApps(FileOperations& files, const QString& path, const RelatedFilesFolders& folders,
                         FolderListingCache& cache)
{
    YbAppItemList lists;
    const QString macOS = PathNames::join(path, QStringLiteral("Contents/MacOS"));
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(macOS)) {
        if (PathNames::extension(entry.name) != appExtension || !leadsToFolder(entry.path))
            continue;
        // Passing false ends the recursion after one level: the nested application's own
        // Contents/MacOS is not searched for applications in its turn. The results go into one
        // flat list.
        if (const std::optional<YbAppItemList> list = relatedFiles(files, entry.path, folders, cache, false))
            lists.append(*list);
    }
    return lists;
}

// Answers nothing only for an empty path. Otherwise the list begins with the bundle's own record,
// even when nothing else is found; the outline takes a group's name and icon from that first item.
std::optional<YbAppItemList> relatedFiles(FileOperations& files, const QString& path, const RelatedFilesFolders& folders,
                                          FolderListingCache& cache, bool withNestedApps)
{
    if (path.isEmpty())
        return std::nullopt;
    YbAppItemList list{RelatedAppFilesScanner::aConstructItem(files, path, 1)};
    list.first()->isApplicationBundle = true;

    if (withNestedApps) {
        for (const YbAppItemPtr& nested : nestedApps(files, path, folders, cache)) {
            // A fresh record carries over just the fields set here; the others, such as the
            // version and the date, stay at their defaults.
            auto item = std::make_shared<YbAppItem>();
            item->path = nested->path;
            item->name = nested->name;
            item->bundleID = nested->bundleID;
            item->listed = nested->listed;
            item->isApplicationBundle = nested->isApplicationBundle;
            // Keeps the exact byte count where there is one, since bytesOfRelatedItems() adds up
            // bytes and not size texts.
            if (const std::optional<quint64> bytes = nested->measuredBytes())
                item->setMeasuredSize(*bytes);
            else
                item->setSize(nested->size());
            list.append(item);
        }
    }

    const QVariantMap info = BundleInfoReader::infoDictionary(path).value_or(QVariantMap());
    const std::optional<QString> nameKey = nameKeyOf(info);
    const QString identifier = BundleInfoReader::bundleIdentifier(info);
    // The folder search needs both keys; lacking either, the result is the bundle and what its
    // nested applications brought.
    if (!nameKey || !isUsableIdentifier(identifier))
        return list;

    const QStringList folderSet = folders.folderSet();
    ScanDirectories(files, list, folderSet, *nameKey, identifier, &cache);

    // A set has no fixed order; sorting makes the order of the result repeatable from run to run.
    QStringList embedded = EmbeddedBundleIdentifiers(path).values();
    embedded.sort();
    for (const QString& embeddedIdentifier : embedded)
        for (const QString& folder : folderSet)
            AddPathIfExists(files, list, folder, embeddedIdentifier, &cache);

    // The bare name is tested first because the suffix would turn an empty name into
    // ".growlTicket", which passes as a usable key.
    if (RelatedAppFilesScanner::isUsableKey(*nameKey))
        AddPathIfExists(files, list, folders.growlTicketsFolder(), *nameKey + QStringLiteral(".growlTicket"), &cache);
    // The same entry can match by name and by identifier, or turn up for a nested application too.
    // The bundle's record stays first, as the first of equal paths is kept.
    return DeduplicatedAppItems(list);
}

} // namespace

// ---- Folders ----

RelatedFilesFolders RelatedFilesFolders::platformFolders()
{
    return {PlatformFolders::homeDirectory(), QStringLiteral("/Users/Shared")};
}

QStringList RelatedFilesFolders::folderSet() const
{
    const QString library = PathNames::join(home, QStringLiteral("Library"));
    static const char* const libraryFolders[] = {
        "Caches",     "Application Support", "", "Logs", "Preferences", "Saved Application State",
        "Containers", "LaunchAgents", "Application Support/CrashReporter", "Application Scripts",
    };
    QStringList folders;
    for (const char* folder : libraryFolders) {
        // An entry without text selects Downloads, which lies in the home folder and not in
        // Library.
        const QString path = *folder ? PathNames::join(library, QLatin1String(folder))
                                     : PathNames::join(home, QStringLiteral("Downloads"));
        if (!folders.contains(path))
            folders.append(path);
    }
    if (!sharedFolder.isEmpty() && !folders.contains(sharedFolder))
        folders.append(sharedFolder);
    return folders;
}

QString RelatedFilesFolders::growlTicketsFolder() const
{
    return PathNames::join(home, QStringLiteral("Library/Application Support/Growl/Tickets"));
}

// ---- Records ----

YbAppItemPtr RelatedAppFilesScanner::getAppItemWithFilePath(FileOperations& files, const QString& path, int /*appFlag*/)
{
    auto item = std::make_shared<YbAppItem>();
    item->path = path;
    QString name = PathNames::lastComponent(path);
    // The ending goes only for a folder, so a plain file named "Notes.app" keeps its full name.
    if (PathNames::extension(name).compare(appExtension, Qt::CaseInsensitive) == 0 && leadsToFolder(path))
        name = PathNames::withoutExtension(name);
    item->name = name;

    const QVariantMap info = BundleInfoReader::infoDictionary(path).value_or(QVariantMap());
    item->bundleID = BundleInfoReader::bundleIdentifier(info);
    item->isSystemApp = item->bundleID.startsWith(QLatin1String("com.apple."));
    item->isSystemAppStr = item->isSystemApp ? QStringLiteral("YES") : QStringLiteral("NO");
    item->bundleVersion = stringValue(info, QStringLiteral("CFBundleShortVersionString"));
    item->date = QFileInfo(path).birthTime();
    // Recorded as a removal will reach it; when nothing is there the identity stays unknown.
    if (!files.listItem(QFile::encodeName(path), &item->listed, nullptr))
        item->listed = ListedItem::fromPath(path);
    return item;
}

YbAppItemPtr RelatedAppFilesScanner::constructItem(FileOperations& files, const QString& path, int appFlag)
{
    YbAppItemPtr item = getAppItemWithFilePath(files, path, appFlag);
    item->setSize(QStringLiteral("0KB"));
    return item;
}

YbAppItemPtr RelatedAppFilesScanner::aConstructItem(FileOperations& files, const QString& path, int appFlag)
{
    YbAppItemPtr item = getAppItemWithFilePath(files, path, appFlag);
    item->setMeasuredSize(CommUti::sizeOfFileRef(path));
    return item;
}

QString RelatedAppFilesScanner::getFileSizeItem(const QString& path)
{
    return CommUti::convertVolSpace(CommUti::sizeOfFileRef(path));
}

// ---- Related files ----

std::optional<YbAppItemList> RelatedAppFilesScanner::relatedFilesToApplicationAtPath(FileOperations& files,
                                                                                     const QString& path)
{
    return relatedFilesToApplicationAtPath(files, path, RelatedFilesFolders::platformFolders());
}

std::optional<YbAppItemList> RelatedAppFilesScanner::relatedFilesToApplicationAtPath(FileOperations& files,
                                                                                     const QString& path,
                                                                                     const RelatedFilesFolders& folders)
{
    // A new cache for each call, so the search does not answer from what an earlier search saw.
    FolderListingCache cache;
    return relatedFiles(files, path, folders, cache, true);
}

std::optional<YbAppItemList> RelatedAppFilesScanner::relatedFilesForNestedApp(FileOperations& files, const QString& path,
                                                                              const RelatedFilesFolders& folders)
{
    FolderListingCache cache;
    return relatedFiles(files, path, folders, cache, false);
}

YbAppItemList RelatedAppFilesScanner::scanAppsInMacOSFolder(FileOperations& files, const QString& path,
                                                            const RelatedFilesFolders& folders)
{
    FolderListingCache cache;
    return nestedApps(files, path, folders, cache);
}

// ---- Sizes ----

YbAppItemList RelatedAppFilesScanner::outermostItems(const YbAppItemList& items, bool resolveFolders)
{
    struct Keyed {
        QString path;
        YbAppItemPtr item;
    };
    std::vector<Keyed> keyed;
    for (const YbAppItemPtr& item : items) {
        if (!item)
            continue;
        QString path = comparablePath(item->path, resolveFolders);
        if (!path.isEmpty())
            keyed.push_back({std::move(path), item});
    }
    // A folder's path is shorter than any path inside it, so by length the containers come first
    // and one pass is enough. For /a/b, /ab and /a the order is /a, /ab, /a/b: the first two are
    // kept, the last lies in /a. Equal paths stay in list order, and the later one is dropped as
    // inside the first.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.path.size() != b.path.size())
            return a.path.size() < b.path.size();
        return a.path < b.path;
    });
    QStringList counted;
    YbAppItemList outermost;
    for (const Keyed& entry : keyed) {
        const bool inside = std::any_of(counted.cbegin(), counted.cend(),
                                        [&](const QString& root) { return isInside(entry.path, root); });
        if (inside)
            continue;
        counted.append(entry.path);
        outermost.append(entry.item);
    }
    return outermost;
}

quint64 RelatedAppFilesScanner::bytesOfRelatedItems(const YbAppItemList& items)
{
    quint64 total = 0;
    // Entries inside one already counted are left out: a bundle of 100 bytes holding a nested
    // application of 30 adds 100, not 130. Folders are resolved so that one entry reached through
    // a linked folder is not added twice.
    for (const YbAppItemPtr& item : outermostItems(items, true))
        total += item->measuredBytes().value_or(CommUti::sizeOfFileRef(item->path));
    return total;
}

QString RelatedAppFilesScanner::sizeOfRelatedItems(const YbAppItemList& items)
{
    return CommUti::convertVolSpace(bytesOfRelatedItems(items));
}

QString RelatedAppFilesScanner::getUninstallSizeItem(FileOperations& files, const QString& path)
{
    return sizeOfRelatedItems(relatedFilesToApplicationAtPath(files, path).value_or(YbAppItemList()));
}

bool RelatedAppFilesScanner::isUsableKey(const QString& key)
{
    // The compact form is tested too because it is matched on its own: a key of blanks becomes
    // empty, and ". ." becomes "..".
    return isPlainEntryName(key) && isPlainEntryName(compactKey(key));
}

// ---- Plain functions ----

void ScanDirectories(FileOperations& files, YbAppItemList& list, const QStringList& folders, const QString& nameKey,
                     const QString& identifier, FolderListingCache* cache)
{
    for (const QString& folder : folders) {
        if (!leadsToFolder(folder))
            continue;
        // The two keys may match the same entry, which is then listed twice until
        // DeduplicatedAppItems() runs.
        AddPathIfExists(files, list, folder, nameKey, cache);
        AddPathIfExists(files, list, folder, identifier, cache);
    }
}

QSet<QString> EmbeddedBundleIdentifiers(const QString& bundlePath)
{
    static const QSet<QString> bundleExtensions = {QStringLiteral("app"), QStringLiteral("appex"),
                                                   QStringLiteral("xpc")};
    QSet<QString> identifiers;
    if (bundlePath.isEmpty())
        return identifiers;
    const QString contents = PathNames::join(bundlePath, QStringLiteral("Contents"));
    // The walk starts below the bundle, so its own identifier is not collected unless an embedded
    // bundle shares it.
    DirectoryEnumerator::enumerateDeeply(contents, false, [&](const DirectoryEnumerator::Entry& entry) {
        if (bundleExtensions.contains(PathNames::extension(entry.name).toLower())) {
            const QString identifier = BundleInfoReader::bundleIdentifier(entry.path);
            if (!identifier.isEmpty())
                identifiers.insert(identifier);
        }
        return true;
    });
    return identifiers;
}

void AddPathIfExists(FileOperations& files, YbAppItemList& list, const QString& folder, const QString& key,
                     FolderListingCache* cache)
{
    if (!RelatedAppFilesScanner::isUsableKey(key) || folder.isEmpty())
        return;
    // Without a caller's cache the folder is listed for this call alone. The object is declared
    // outside the choice because listings and names refer into it until the function ends.
    FolderListingCache ownCache;
    FolderListingCache& listings = cache ? *cache : ownCache;
    const QStringList& names = listings.namesIn(folder);
    // names stays valid here: positionsOf() finds the listing made just before and does not read
    // the folder again, so the positions fit the names.
    for (qsizetype position : listings.positionsOf(folder, matchingNames(key))) {
        const QString& name = names.at(position);
        const QString candidate = PathNames::join(folder, name);
        if (!isPlainEntryName(name) || !isDirectChild(folder, name, candidate))
            continue;
        list.append(RelatedAppFilesScanner::aConstructItem(files, candidate, 0));
    }
}

// Paths are compared in standardized form, so two spellings of one path count once and the first
// record wins; null records and empty paths are dropped.
YbAppItemList DeduplicatedAppItems(const YbAppItemList& items)
{
    QSet<QString> seen;
    YbAppItemList unique;
    for (const YbAppItemPtr& item : items) {
        if (!item)
            continue;
        const QString path = PathStandardizer::standardize(item->path);
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        unique.append(item);
    }
    return unique;
}
