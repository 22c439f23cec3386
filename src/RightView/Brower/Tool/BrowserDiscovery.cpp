/*
 * Walks application folders for known browsers and builds the list of entries with their
 * categories. Each bundle found goes from walk() to addApplication(), which makes either one entry
 * or one per profile, and getSubArrWithKey() then fills in the categories and hands each to the
 * sizer. m_visited lasts as long as the object, so one object should search all the roots if a
 * folder reachable from two of them is to be walked once. A stop ends the search between items and
 * leaves what was already found in the list.
 */
#include "RightView/Brower/Tool/BrowserDiscovery.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/OwnFile.h"
#include "Platform/PathNames.h"
#include "RightView/Brower/Tool/BrowserCategoryTable.h"
#include "RightView/Brower/Tool/BrowserCleanerServices.h"
#include "RightView/Brower/Tool/BrowserTable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace {

// A profile's settings file is read whole; one far larger than any real one is not read.
constexpr qint64 maxPreferencesBytes = 32 * 1024 * 1024;


} // namespace

BrowserDiscovery::BrowserDiscovery(const BrowserCleanerServices& services, QVariantMap historyTemp,
                                   CategorySizer sizer, const std::atomic<bool>* stop)
    : m_services(services), m_historyTemp(std::move(historyTemp)), m_sizer(std::move(sizer)), m_stop(stop)
{
    for (const QString& root : services.applicationPaths) {
        // The canonical path is empty for a root that does not exist. Keeping it would make
        // isInsideSearchRoots compare with "/" alone and accept every absolute path.
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (!canonical.isEmpty())
            m_canonicalRoots.append(canonical);
    }
}

QStringList BrowserDiscovery::applicationPaths(const QString& homeDirectory)
{
    return {PathNames::join(homeDirectory, QStringLiteral("Applications")), QStringLiteral("/Applications"),
            QStringLiteral("/Network/Applications"), QStringLiteral("/Developer/Applications")};
}

// The folder must be canonical, as the roots are. The slash keeps whole names apart:
// "/Applications/Utilities" is inside "/Applications", "/Applications2" is not. An empty path, as
// a broken link gives, is inside none.
bool BrowserDiscovery::isInsideSearchRoots(const QString& folder) const
{
    for (const QString& root : m_canonicalRoots) {
        if (folder == root || folder.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

void BrowserDiscovery::applicationsInPath(const QString& folder, BrowerObjList& browserArr)
{
    const DirectoryEnumerator::Entry root = DirectoryEnumerator::describeFollowingLinks(folder);
    // Folders are known by device and inode, not by path, so a root that was already walked under
    // another name is skipped.
    if (!S_ISDIR(root.mode) || m_visited.contains({root.device, root.inode}))
        return;
    m_visited.insert({root.device, root.inode});
    walk(folder, browserArr);
}

void BrowserDiscovery::walk(const QString& folder, BrowerObjList& browserArr)
{
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder)) {
        if (stopped())
            return;
        // target tells what a link leads to, while entry.path stays the path as found, which is
        // the one passed on.
        DirectoryEnumerator::Entry target = entry;
        if (entry.isSymbolicLink())
            target = DirectoryEnumerator::describeFollowingLinks(entry.path);
        if (!S_ISDIR(target.mode))
            continue;
        // A bundle is taken here and never walked into. Since this comes before the check of the
        // roots, a link to an application outside them still counts.
        if (PathNames::extension(entry.name) == QLatin1String("app")) {
            addApplication(entry.path, browserArr);
            continue;
        }
        // A linked folder is followed only when it leads back into a search root, which keeps the
        // walk from wandering over other disks and folders.
        if (entry.isSymbolicLink() && !isInsideSearchRoots(QFileInfo(entry.path).canonicalFilePath()))
            continue;
        if (m_visited.contains({target.device, target.inode}))
            continue;
        // Marked before going down, so a link that leads back to a folder above ends there instead
        // of recursing for ever.
        m_visited.insert({target.device, target.inode});
        walk(entry.path, browserArr);
    }
}

void BrowserDiscovery::addApplication(const QString& path, BrowerObjList& browserArr)
{
    const QString displayName = BundleInfoReader::displayName(path);
    const BrowserTable::Row* row = BrowserTable::rowForDisplayName(displayName);
    if (!row)
        return;
    // A browser with a data folder gets an entry for each profile. One without gets a single entry
    // with an empty profile path, and its category paths then come from the templates.
    if (!row->dataFolder.isEmpty()) {
        const QString browserName = row->fixedName.isEmpty() ? displayName : row->fixedName;
        addBrowserProfilesForPath(PathNames::join(m_services.userFolder, row->dataFolder), browserName, row->key, path,
                                  browserArr);
        return;
    }
    BrowerObjPtr entry = makeEntry(displayName, row->key, displayName, path);
    // The list and this function share the same object, so the categories added next appear in the
    // entry already listed.
    browserArr.append(entry);
    getSubArrWithKey(row->key, *entry, QString());
}

BrowerObjPtr BrowserDiscovery::makeEntry(const QString& name, const QString& browserKey, const QString& browserName,
                                         const QString& applicationPath) const
{
    auto entry = std::make_shared<BrowerObj>();
    entry->name = name;
    entry->browserKey = browserKey;
    entry->browserName = browserName;
    entry->applicationPath = applicationPath;
    entry->bundleIdentifier = BundleInfoReader::bundleIdentifier(applicationPath);
    entry->isSelect = 1;
    return entry;
}

void BrowserDiscovery::addBrowserProfilesForPath(const QString& dataFolder, const QString& browserName,
                                                 const QString& browserKey, const QString& applicationPath,
                                                 BrowerObjList& browserArr)
{
    const auto addEntry = [&](const QString& name, const QString& profileName, const QString& profilePath) {
        BrowerObjPtr entry = makeEntry(name, browserKey, browserName, applicationPath);
        entry->profileName = profileName;
        entry->profilePath = profilePath;
        entry->listed = BrowserListedItem::look(*m_services.files, profilePath);
        browserArr.append(entry);
        getSubArrWithKey(browserKey, *entry, profilePath);
    };

    const auto hasEntry = [this](const QString& path) {
        ItemStatus status;
        return m_services.files->itemStatus(path, &status, nullptr);
    };
    bool made = false;
    for (const DirectoryEnumerator::Entry& folder : DirectoryEnumerator::contentsOfDirectory(dataFolder)) {
        if (stopped())
            return;
        // Only real folders pass; a link to a profile folder is not followed.
        if (!folder.isDirectory())
            continue;
        // One of the three is enough: History or Cookies marks a Chromium profile, places.sqlite a
        // Firefox one.
        const bool qualifies = hasEntry(PathNames::join(folder.path, QStringLiteral("History")))
                               || hasEntry(PathNames::join(folder.path, QStringLiteral("places.sqlite")))
                               || hasEntry(PathNames::join(folder.path, QStringLiteral("Cookies")));
        if (!qualifies)
            continue;
        const QString& name = folder.name;
        if (name == QLatin1String("Default") || name.startsWith(QLatin1String("Profile"))) {
            // The name the user gave the profile is preferred; without one the folder's name is
            // shown, such as "Profile 2".
            const QString profileName = getChromeProfileNameFromPath(folder.path).value_or(name);
            addEntry(browserName + QStringLiteral(" - ") + profileName, profileName, folder.path);
            made = true;
        }
        // ".default-release" ends with "-release".
        if (name.endsWith(QLatin1String(".default")) || name.endsWith(QLatin1String("-release"))) {
            addEntry(browserName + QStringLiteral(" - ") + m_services.loginName + QLatin1Char('/') + name, name,
                     folder.path);
            made = true;
        }
    }
    // An installed browser is listed even when no profile was recognised, with the data folder
    // itself as its profile. A stop returns before this point, so a folder read halfway does not
    // get this entry.
    if (!made) {
        addEntry(browserName + QStringLiteral(" - ") + m_services.loginName + QStringLiteral("/Default"),
                 QStringLiteral("Default"), dataFolder);
    }
}

std::optional<QString> BrowserDiscovery::getChromeProfileNameFromPath(const QString& profileFolder)
{
    const std::optional<QByteArray> bytes =
        OwnFile::readOwnFile(PathNames::join(profileFolder, QStringLiteral("Preferences")), maxPreferencesBytes);
    if (!bytes)
        return std::nullopt;
    // Broken JSON needs no check of its own: it gives an empty object, and the lookups end in a
    // value that is not a string. {"profile":{"name":"Work"}} gives "Work".
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    const QJsonValue name = document.object().value(QStringLiteral("profile")).toObject().value(QStringLiteral("name"));
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    return name.toString();
}

void BrowserDiscovery::getSubArrWithKey(const QString& browserKey, BrowerObj& entry, const QString& profilePath)
{
    // A browser key without templates gives an empty map and so no categories. The map is sorted
    // by key, which sets the order of the categories: "Browsing History" comes before "Cookies".
    const QVariantMap templates = m_historyTemp.value(browserKey).toMap();
    for (auto it = templates.cbegin(); it != templates.cend(); ++it) {
        const QString& key = it.key();
        // The category is given the address of the entry, so the caller must pass the object that
        // the list holds, not a temporary copy.
        BrowerObjPtr category = BrowerObj::makeCategory(&entry, key);
        // With a profile only the template's key matters, and the path is derived from the profile
        // folder. Without one the template's value is the path.
        if (!profilePath.isEmpty()) {
            category->urlStr = BrowserCategoryTable::getDataPathForKey(key, profilePath, browserKey, m_services.userFolder);
        } else {
            // The template is the program's own; the login name goes in literally, once, here.
            QString path = it.value().toString();
            path.replace(QLatin1String("%@"), m_services.loginName);
            // A template that does not give an absolute path leaves the category without one, so
            // nothing is looked up relative to the current folder.
            category->urlStr = QDir::isAbsolutePath(path) ? path : QString();
        }
        category->iconName = BrowserCategoryTable::getIconWithKey(key);
        category->itemDescription = BrowserCategoryTable::getDescriptionWithKey(key);
        category->isSelect = 1;
        if (!category->urlStr.isEmpty() && category->urlStr != profilePath)
            category->listed = BrowserListedItem::look(*m_services.files, category->urlStr);
        // Runs once the other fields are set, because a sizer such as BrowserCounter::sizeCategory
        // reads them and may replace the path and the listed item or clear the check mark.
        if (m_sizer)
            m_sizer(*category);
        entry.chrArr.append(category);
    }
    // Done after the last category, since the sizer may have unchecked some. An entry without
    // categories keeps the checked state from makeEntry.
    if (!entry.chrArr.isEmpty())
        BrowerObj::recomputeState(entry);
}
