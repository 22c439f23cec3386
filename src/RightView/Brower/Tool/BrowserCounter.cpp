/*
 * Turns one category into the text and kind shown beside it. sizeCategory picks a routine by
 * browser key, and that routine picks by category name: database categories first pass allowed()
 * and are then counted through ToGetDB, while the others are totalled on disk. For Firefox the
 * routine also writes the path and listed items back into the category, so sizing has to come
 * before a clean. The services are held by reference and must outlive the counter.
 */
#include "RightView/Brower/Tool/BrowserCounter.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "Platform/Log.h"
#include "Platform/PathNames.h"
#include "Platform/PropertyList.h"
#include "Public/CommUti.h"
#include "RightView/Brower/Tool/BrowserCleanerServices.h"
#include "RightView/Brower/Tool/BrowserTable.h"
#include "RightView/Brower/Tool/ToGetDB.h"

#include <sys/stat.h>

const QString BrowserCounter::refusedText = QStringLiteral("未授权");
const QString BrowserCounter::closeBrowserText = QStringLiteral("请关闭浏览器");

BrowserCounter::BrowserCounter(const BrowserCleanerServices& services) : m_services(services) {}

// The count is narrowed to int for the format, so the text holds for counts up to 2147483647; 12
// gives "12项".
QString BrowserCounter::itemCount(qint64 count) { return QString::asprintf("%d项", int(count)); }

qint64 BrowserCounter::fileSizeWithPath(const QString& path) const
{
    ItemStatus status;
    if (path.isEmpty() || !m_services.files->itemStatus(path, &status, nullptr))
        return 0;
    // The link's target is looked at only to tell a folder from the rest. A link to a folder adds
    // 0, and a link to a file adds the size of the link itself, not that of the file.
    if (status.isSymbolicLink())
        return S_ISDIR(DirectoryEnumerator::describeFollowingLinks(path).mode) ? 0 : status.size;
    return qint64(CommUti::sizeOfFileRef(path));
}

QStringList BrowserCounter::getAllFileWithPath(const QString& folder)
{
    QStringList names;
    if (folder.trimmed().isEmpty())
        return names;
    // An unreadable folder gives the same empty list as an empty one, so callers cannot tell the
    // two apart.
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder))
        names.append(entry.name);
    return names;
}

void BrowserCounter::showCount(BrowerObj& category, qint64 count)
{
    category.size = itemCount(count);
    category.sizeKind = BrowerObj::SizeKind::Count;
}

void BrowserCounter::showBytes(BrowerObj& category, qint64 bytes)
{
    category.size = CommUti::longlongDiskSize(bytes);
    category.sizeKind = BrowerObj::SizeKind::Size;
}

void BrowserCounter::showSizeOf(BrowerObj& category, const QString& path)
{
    // A category whose path is the profile folder itself (or none) is neither totalled nor cleared.
    const QString profile = category.parObj ? category.parObj->profilePath : QString();
    // Totalling the profile folder would show the size of the whole profile under one category.
    // When the entry has no profile path, only an empty category path is turned away here.
    if (path.isEmpty() || (!profile.isEmpty() && path == profile)) {
        category.size.clear();
        category.sizeKind = BrowerObj::SizeKind::None;
        return;
    }
    showBytes(category, fileSizeWithPath(path));
}

// Call this before the database is read: each caller counts only on true. On a refusal only the
// category is unchecked; the state of its entry is left for whoever sizes the categories to
// recompute afterwards.
bool BrowserCounter::allowed(BrowerObj& category, quint64 type, const QString& fileName, const QString& browser)
{
    if (m_services.database->requestUserAuthorizationIfNeededForDataType(type, fileName, browser))
        return true;
    category.size = refusedText;
    category.sizeKind = BrowerObj::SizeKind::Refused;
    category.isSelect = 0;
    return false;
}

// Firefox, Opera and Safari are matched by name first, so their own routines take them whatever
// hasProfiles answers. A key that matches nothing leaves the category's size and kind as they
// were.
void BrowserCounter::sizeCategory(BrowerObj& category)
{
    const QString& key = category.browserKey;
    if (key == QLatin1String("Firefox"))
        firefox(category);
    else if (key == QLatin1String("Opera"))
        opera(category);
    else if (key == QLatin1String("Safari"))
        safari(category);
    else if (BrowserTable::hasProfiles(key))
        chromeFamily(category);
}

void BrowserCounter::chromeFamily(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& browserKey = category.browserKey;
    const QString& path = category.urlStr;
    const bool google = browserKey == QLatin1String("Google Chrome");
    // This name is used only in the question put to the user. A key with an Edge channel of 0 or
    // more is put in brackets after "Microsoft Edge"; any other key is shown as it is.
    QString browser = browserKey;
    if (BrowserTable::edgeChannel(browserKey) >= 0)
        browser = QStringLiteral("Microsoft Edge (") + browserKey + QLatin1Char(')');

    if (key == QLatin1String("Browsing History")) {
        if (allowed(category, ToGetDB::History, QStringLiteral("History"), browser))
            showCount(category, google ? db.getGoogleHistoryItems(path) : db.getQQBrowserHistoryItems(path));
    } else if (key == QLatin1String("Downloads History")) {
        // Downloads are asked for as their own kind of data but name the same file as the browsing
        // history, because Chromium browsers keep both in "History".
        if (allowed(category, ToGetDB::Downloads, QStringLiteral("History"), browser))
            showCount(category, google ? db.getGoogleDownloadItems(path) : db.getQQBrowserDownloadItems(path));
    } else if (key == QLatin1String("Cookies")) {
        if (allowed(category, ToGetDB::Cookies, QStringLiteral("Cookies"), browser))
            showCount(category, google ? db.getGoogleCookiesItems(path) : db.getQQBrowserCookiesItems(path));
    } else if (key == QLatin1String("Save Password")) {
        // Passwords are counted by the one Google routine for each browser that comes here, unlike
        // the three kinds above, which split on google.
        if (allowed(category, ToGetDB::Passwords, QStringLiteral("Login Data"), browser))
            showCount(category, db.getGooglePasswordItems(path));
    } else {
        showSizeOf(category, path);
    }
}

void BrowserCounter::firefox(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString profile = category.parObj ? category.parObj->profilePath : QString();
    const QString firefox = QStringLiteral("Firefox");
    // The category names the file it counts or sizes, so the clean acts on what was shown.
    const auto use = [&](const QString& name) {
        // Replaces the path the category came with and looks at the file again, so that path and
        // listed item always change together. It runs before allowed(), so a refused category has
        // its path set too.
        category.urlStr = PathNames::join(profile, name);
        category.listed = BrowserListedItem::look(*m_services.files, category.urlStr);
        return category.urlStr;
    };

    if (key == QLatin1String("Browsing History")) {
        const QString places = use(QStringLiteral("places.sqlite"));
        if (allowed(category, ToGetDB::History, QStringLiteral("places.sqlite"), firefox))
            showCount(category, db.getFirefoxHistoryItems(places));
    } else if (key == QLatin1String("Downloads History")) {
        const QString places = use(QStringLiteral("places.sqlite"));
        if (allowed(category, ToGetDB::Downloads, QStringLiteral("places.sqlite"), firefox))
            showCount(category, db.getFirefoxDownloadItmes(places));
    } else if (key == QLatin1String("Save Password")) {
        const QString logins = use(QStringLiteral("logins.json"));
        // The question names both files that hold Firefox logins, but the count is taken from
        // logins.json alone.
        if (allowed(category, ToGetDB::Passwords, QStringLiteral("key4.db / logins.json"), firefox))
            showCount(category, db.getFirefoxPasswordItems(logins));
    } else if (key == QLatin1String("Cookies")) {
        showSizeOf(category, use(QStringLiteral("cookies.sqlite")));
    } else if (key == QLatin1String("Session")) {
        showSizeOf(category, use(QStringLiteral("sessionstore.js")));
    } else if (key == QLatin1String("Caches")) {
        // Caches are several items directly in the profile, so the path is the profile folder
        // itself and the items to remove stand in listedItems. The list is emptied first, or
        // sizing the category twice would list each item twice.
        category.urlStr = profile;
        category.listedItems.clear();
        qint64 total = 0;
        for (const QString& name : getAllFileWithPath(profile)) {
            // The match is case-sensitive and looks anywhere in the name: "cache2" is taken,
            // "startupCache" is not.
            if (!name.contains(QLatin1String("cache")))
                continue;
            const QString item = PathNames::join(profile, name);
            category.listedItems.append(BrowserListedItem::look(*m_services.files, item));
            total += fileSizeWithPath(item);
        }
        showBytes(category, total);
    } else {
        // A name not handled above shows "0项" instead of staying blank.
        showCount(category, 0);
    }
}

// The three database kinds use the path the category already has, as the scan set it. A name that
// matches no branch leaves the size and kind untouched.
void BrowserCounter::opera(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& path = category.urlStr;
    const QString opera = QStringLiteral("Opera");
    if (key == QLatin1String("Browsing History")) {
        writeLog(QStringLiteral("---") + path);
        if (allowed(category, ToGetDB::History, QStringLiteral("History"), opera))
            showCount(category, db.getOperaHistoryItems(path));
    } else if (key == QLatin1String("Downloads History")) {
        writeLog(QStringLiteral("---") + path);
        if (allowed(category, ToGetDB::Downloads, QStringLiteral("History"), opera))
            showCount(category, db.getOperaDownloadItems(path));
    } else if (key == QLatin1String("Save Password")) {
        writeLog(QStringLiteral("---") + path);
        if (allowed(category, ToGetDB::Passwords, QStringLiteral("Login Data"), opera))
            showCount(category, db.getOperaPasswordItems(path));
    } else if (key == QLatin1String("Session") || key == QLatin1String("Cookies") || key == QLatin1String("Caches")) {
        showSizeOf(category, path);
    }
}

void BrowserCounter::safari(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& path = category.urlStr;
    const QString safariFolder = m_services.userFolder + QStringLiteral("/Library/Safari/");
    if (key == QLatin1String("Browsing History")) {
        writeLog(QStringLiteral("---") + path);
        if (!allowed(category, ToGetDB::History, QStringLiteral("History.db"), QStringLiteral("Safari")))
            return;
        int visits = db.getSafariBrowsingHistoryItems(path);
        // A negative number means that the count failed. The category then shows the text asking
        // to close the browser and, unlike after a refusal, keeps its check mark.
        if (visits < 0) {
            category.size = closeBrowserText;
            category.sizeKind = BrowerObj::SizeKind::Failed;
            return;
        }
        // The file of recently closed tabs counts as one more item if it is there, whatever it
        // holds: 41 visits and the file give "42项".
        ItemStatus status;
        if (m_services.files->itemStatus(safariFolder + QStringLiteral("RecentlyClosedTabs.plist"), &status, nullptr))
            ++visits;
        showCount(category, visits);
    } else if (key == QLatin1String("Downloads History")) {
        const QString downloads = safariFolder + QStringLiteral("Downloads.plist");
        writeLog(QStringLiteral("---") + downloads);
        // A missing or unreadable property list, or a DownloadHistory that is not a list, counts
        // as 0. The file is the fixed one in the Safari folder, not the category's path.
        const std::optional<QVariantMap> plist = PropertyList::readDictionary(downloads);
        const QVariant history = plist ? plist->value(QStringLiteral("DownloadHistory")) : QVariant();
        showCount(category, history.typeId() == QMetaType::QVariantList ? history.toList().size() : 0);
    } else if (key == QLatin1String("Cookies")) {
        showBytes(category, fileSizeWithPath(m_services.userFolder + QStringLiteral("/Library/Cookies/Cookies.binarycookies")));
    } else if (key == QLatin1String("Caches")) {
        // With an empty path the sums below would look up the bare names "Metadata" and
        // "com.apple.Safari", which are relative to the current folder.
        if (path.isEmpty())
            return;
        // The names are appended without a separator, so the path must end in a slash:
        // ".../Caches/" gives ".../Caches/Metadata". An item that is not there adds 0.
        showBytes(category, fileSizeWithPath(path + QStringLiteral("Metadata"))
                                + fileSizeWithPath(path + QStringLiteral("com.apple.Safari")));
    } else {
        showSizeOf(category, path);
    }
}
