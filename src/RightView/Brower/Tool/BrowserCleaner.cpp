/*
 * Closes the browsers of the checked entries and then clears their checked categories.
 * browsersToClose picks and pins the processes, closeBrowsers ends them and returns those that
 * survive, and cleanBrowerFiles needs that list to leave the databases of a live browser alone.
 * Each category is sent by its browser key to one delete method, which runs ToGetDB operations on
 * the data path, removes files, or does both. File removals all pass through deleteFileWithPath,
 * which checks the path before the door sees it. Results are written into the records themselves,
 * as size text, size kind and check state.
 */
#include "RightView/Brower/Tool/BrowserCleaner.h"

#include "Platform/Log.h"
#include "Platform/PathNames.h"
#include "Door/RemovalDoor.h"
#include "RightView/Brower/Tool/BrowserCounter.h"
#include "RightView/Brower/Tool/BrowserTable.h"
#include "RightView/Brower/Tool/ToGetDB.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <csignal>

namespace {

// showEmptied tells a count from a size by comparing with this text, so the two constants must
// differ and a changed wording belongs here, not at a caller.
const QString emptiedCount = QStringLiteral("0 项");
const QString emptiedSize = QStringLiteral("0 byte");

// The categories kept in a browser's databases (or, for Firefox's logins, files the running
// browser rewrites): cleaning them while the browser runs would lose data or corrupt it.
bool isDatabaseCategory(const QString& key)
{
    return key == QLatin1String("Browsing History") || key == QLatin1String("Downloads History")
           || key == QLatin1String("Save Password") || key == QLatin1String("Cookies");
}

void showEmptied(BrowerObj& category, const QString& text)
{
    category.size = text;
    category.sizeKind = text == emptiedCount ? BrowerObj::SizeKind::Count : BrowerObj::SizeKind::Size;
}

// The folder holding path.
QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

// A record without a parent, and an entry without a profile folder, give "", and
// deleteFileWithPath then skips its profile check and relies on the home folder check.
QString profileOf(const BrowerObj& category) { return category.parObj ? category.parObj->profilePath : QString(); }

} // namespace

BrowserCleaner::BrowserCleaner(BrowserCleanerServices services) : m_services(std::move(services)) {}

// ---- Closing the browsers ----

bool BrowserCleaner::isBrowserOfEntry(const RunningApplication& application, const BrowerObj& entry)
{
    // Both paths are normalised, so "/Applications/Opera.app/" matches "/Applications/Opera.app".
    // The emptiness tests keep two unknown paths from counting as the same bundle.
    if (!entry.applicationPath.isEmpty() && !application.bundlePath.isEmpty()
        && QDir::cleanPath(application.bundlePath) == QDir::cleanPath(entry.applicationPath))
        return true;
    // Catches a copy of the browser that runs from another place than the entry's bundle.
    if (!entry.bundleIdentifier.isEmpty() && application.bundleIdentifier == entry.bundleIdentifier)
        return true;
    // Anyone can give a program the browser's name: the name decides only for an entry that knows
    // neither its bundle nor its identifier.
    if (!entry.applicationPath.isEmpty() || !entry.bundleIdentifier.isEmpty())
        return false;
    return !entry.browserName.isEmpty() && application.name == entry.browserName;
}

QList<BrowserProcess> BrowserCleaner::browsersToClose(const BrowerObjList& browserArr) const
{
    QList<BrowserProcess> processes;
    QSet<QString> taken;
    for (const RunningApplication& application : m_services.running->runningApplications()) {
        if (taken.contains(application.bundlePath))
            continue;
        // A partly checked entry (state 2) counts as well: one checked category is enough to have
        // its browser closed.
        const bool wanted = std::any_of(browserArr.cbegin(), browserArr.cend(), [&](const BrowerObjPtr& entry) {
            return entry->isSelect != 0 && isBrowserOfEntry(application, *entry);
        });
        if (!wanted)
            continue;
        taken.insert(application.bundlePath);
        // An application that cannot be pinned is left out, so the handles in the returned list
        // are non-null; the methods below dereference them without a test.
        if (std::shared_ptr<ProcessHandle> process = BrowserProcess::pin(application))
            processes.append({application, std::move(process)});
    }
    return processes;
}

void BrowserCleaner::doAction(const QList<BrowserProcess>& processes) const
{
    // SIGTERM can be handled by the browser, which gives it the chance to write its data and quit
    // in order. The signal goes through the pinned handle and not a bare process number, which the
    // system may reuse once the process has ended.
    for (const BrowserProcess& browser : processes)
        ProcessHandle::signalWhileRunning(m_services.sendSignal, *browser.process, SIGTERM);
}

bool BrowserCleaner::waitForPidsToExitWithTimeout(const QList<BrowserProcess>& processes, int timeoutMs) const
{
    // The value -1 makes a QDeadlineTimer that never expires, so callers pass a real limit. With 0
    // the loop still looks once at the processes before it gives up.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The processes are asked before the clock, so a browser that exits during the last slice
        // still counts as closed. An empty list answers true at once.
        const bool anyRunning = std::any_of(processes.cbegin(), processes.cend(),
                                            [](const BrowserProcess& browser) { return browser.process->isRunning(); });
        if (!anyRunning)
            return true;
        if (deadline.hasExpired())
            return false;
        // Waiting is cut into slices of at most 200 ms so that an exit is noticed soon; a limit of
        // 500 ms is asked for as about 200, 200 and 100. The main loop runs meanwhile, so other
        // events can be handled during the wait.
        m_services.runMainLoop(int(std::min<qint64>(200, deadline.remainingTime())));
    }
}

QList<BrowserProcess> BrowserCleaner::closeBrowsers(const QList<BrowserProcess>& processes, int firstWaitMs,
                                                    int secondWaitMs) const
{
    if (processes.isEmpty())
        return {};
    doAction(processes);
    // Only when the first wait runs out is SIGKILL sent, which a process can neither catch nor
    // ignore. The call blocks for about firstWaitMs plus secondWaitMs at worst.
    if (!waitForPidsToExitWithTimeout(processes, firstWaitMs)) {
        for (const BrowserProcess& browser : processes)
            ProcessHandle::signalWhileRunning(m_services.sendSignal, *browser.process, SIGKILL);
        waitForPidsToExitWithTimeout(processes, secondWaitMs);
    }
    // The second wait's answer is not needed, because each handle is asked again here. What is
    // returned is what cleanBrowerFiles takes as stillRunning.
    QList<BrowserProcess> running;
    for (const BrowserProcess& browser : processes) {
        if (browser.process->isRunning())
            running.append(browser);
    }
    return running;
}

// ---- Cleaning ----

BrowserCleaner::Result BrowserCleaner::cleanBrowerFiles(const BrowerObjList& browserArr,
                                                        const QList<BrowserProcess>& stillRunning)
{
    Result result;
    for (const BrowerObjPtr& entry : browserArr) {
        if (entry->browserKey == QLatin1String("Safari")
            && !m_services.isWritable(m_services.userFolder + QStringLiteral("/Library/Safari"))) {
            // Answer 1 ends the whole clean: entries before this one are already done and their
            // counts are in the result. With another answer only Safari is passed over, and its
            // check marks stay as they were.
            if (m_services.askFullDiskAccess() == 1) {
                result.stopped = true;
                return result;
            }
            m_services.activateApp();
            continue;
        }
        if (entry->isSelect == 0)
            continue;
        // Uses the same matching rule as browsersToClose, so a survivor is tied to the entry it
        // was closed for.
        const bool running = std::any_of(stillRunning.cbegin(), stillRunning.cend(), [&](const BrowserProcess& browser) {
            return isBrowserOfEntry(browser.application, *entry);
        });
        for (const BrowerObjPtr& category : entry->chrArr) {
            if (category->isSelect == 0)
                continue;
            // Only the database categories are held back; caches or sessions of a running browser
            // are still cleaned. A category skipped here keeps its check mark and shows the text
            // asking to close the browser.
            if (running && isDatabaseCategory(category->name)) {
                category->size = BrowserCounter::closeBrowserText;
                category->sizeKind = BrowerObj::SizeKind::Failed;
                ++result.skippedCategories;
                continue;
            }
            cleanCategory(*category);
            category->isSelect = 0;
            // cleanCategory returns nothing, so this counts the categories handled, whatever
            // became of the single removals.
            ++result.cleanedCategories;
        }
        entry->isSelect = 0;
    }
    return result;
}

// Keys are compared exactly, and a key that matches no branch leaves the category untouched. Edge
// is recognised through its channel number because several keys belong to it.
void BrowserCleaner::cleanCategory(BrowerObj& category)
{
    const QString& key = category.browserKey;
    if (key == QLatin1String("Google Chrome"))
        deleteGoogleWithBrower(category);
    else if (key == QLatin1String("Firefox"))
        deleteFirefoxWithBrower(category);
    else if (key == QLatin1String("Opera"))
        deleteOpearWithBrower(category);
    else if (key == QLatin1String("Safari"))
        deleteSafariWithBrower(category);
    else if (key == QLatin1String("QQ Browser"))
        deleteQQBrowserWithBrower(category);
    else if (BrowserTable::edgeChannel(key) >= 0)
        deleteEdgeWithBrower(category);
    else if (key == QLatin1String("Chromium"))
        deleteChromiumWithBrower(category);
}

// Answers true when nothing is left at the path, whether it was removed now or had already gone.
// Refused paths, changed entries and failed removals answer false.
bool BrowserCleaner::deleteFileWithPath(const BrowserListedItem& item, const QString& profileFolder)
{
    if (item.path.isEmpty() || !QDir::isAbsolutePath(item.path))
        return false;
    // Normalising comes before the prefix test, because that test only compares text:
    // "/Users/me/../other/x" becomes "/Users/other/x" and is refused for the home "/Users/me".
    const QString path = QDir::cleanPath(item.path);
    const QString userFolder = QDir::cleanPath(m_services.userFolder);
    // The added slash makes this a test on whole folder names: "/Users/me2/x" does not pass for
    // "/Users/me", and neither does the home folder itself.
    if (!path.startsWith(userFolder + QLatin1Char('/')))
        return false;
    if (!profileFolder.isEmpty()) {
        const QString profile = QDir::cleanPath(profileFolder);
        // Refuses the profile folder and every folder above it. For the profile
        // ".../Chrome/Default" both that path and ".../Chrome" are refused, while
        // ".../Chrome/Default/Cookies" goes on.
        if (path == profile || profile.startsWith(path + QLatin1Char('/')))
            return false;
    }
    // The door reaches the entry without following a link among its folders and removes it only
    // while it is still the entry the scan listed: a link on the way, another entry or another
    // mount there now, and it stays. Nothing there any more is nothing left to clean.
    const ListedItem listed(QFile::encodeName(path), item.isKnown() ? item.identity() : ItemIdentity());
    switch (m_services.door->remove(listed, RemovalMode::Quick)) {
    case RemovalOutcome::Removed:
    case RemovalOutcome::WasGone:
        return true;
    case RemovalOutcome::Changed:
    case RemovalOutcome::Failed:
        break;
    }
    return false;
}

// For paths put together by name and not taken from the scan: the item is filled with the path
// alone. It goes through the same path checks as a listed item.
bool BrowserCleaner::removePath(const QString& path, const QString& profileFolder, bool log)
{
    if (log)
        writeLog(QStringLiteral("---") + path);
    return deleteFileWithPath(BrowserListedItem{path}, profileFolder);
}

// True means that the category had a listed path and its removal was tried; callers use it to
// decide whether to replace the size text.
bool BrowserCleaner::removeCategoryPath(BrowerObj& category, bool log)
{
    // A category whose path is the profile folder itself was never listed: nothing to remove.
    if (category.listed.path.isEmpty())
        return false;
    if (log)
        writeLog(QStringLiteral("---") + category.listed.path);
    deleteFileWithPath(category.listed, profileOf(category));
    return true;
}

void BrowserCleaner::deleteGoogleWithBrower(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& t = category.urlStr;
    const QString profile = profileOf(category);
    // For the data path ".../Default/History" this is ".../Default", the folder in which the
    // neighbouring files are looked up.
    const QString folder = folderOf(t);
    if (key == QLatin1String("Session")) {
        // A data path ending in "Sessions" is the scanned item itself, so it is removed through
        // the category's listing. Otherwise the path is taken as the folder that holds "Sessions".
        if (t.endsWith(QLatin1String("Sessions")))
            removeCategoryPath(category, true);
        else
            removePath(PathNames::join(t, QStringLiteral("Sessions")), profile, true);
        removePath(PathNames::join(folder, QStringLiteral("Session Storage")), profile, true);
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Browsing History")) {
        writeLog(QStringLiteral("---") + t);
        db.toDeleteHistoryWith(t);
        // These lie beside the database, among them the journal, log and index files SQLite keeps
        // for "History", and they go after the delete operation has worked on the database. Each
        // is removed on its own, so a missing or refused one does not stop the rest.
        static const QString companions[] = {"History-journal", "History-wal", "History-shm", "Archived History",
                                             "Archived History-journal", "Visited Links", "Top Sites",
                                             "Top Sites-journal", "Shortcuts", "Shortcuts-journal", "Last Session",
                                             "Last Tabs", "Current Session", "Current Tabs", "Sessions"};
        for (const QString& name : companions)
            removePath(PathNames::join(folder, name), profile, true);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Downloads History")) {
        // Downloads live in the same "History" file as the visits, so only the download operation
        // runs and no file is removed; otherwise the browsing history would go too.
        writeLog(QStringLiteral("---") + t);
        db.toDeleteDownloadWith(t);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Save Password")) {
        writeLog(QStringLiteral("---") + t);
        db.toDeletePasswordWith(t);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Cookies")) {
        writeLog(QStringLiteral("---") + t);
        db.toDeleteGoogleCookiesWith(t);
        showEmptied(category, emptiedCount);
    } else if (removeCategoryPath(category, true)) {
        // The remaining keys, such as "Caches" and "Local Storage", are removed whole. Without a
        // listed path the category keeps its old size text.
        showEmptied(category, emptiedSize);
    }
}

void BrowserCleaner::deleteQQBrowserWithBrower(BrowerObj& category)
{
    deleteChromiumFamily(category, &ToGetDB::qqBrowserDeleteHistoryWith, &ToGetDB::qqBrowserDeleteDownloadWith,
                         &ToGetDB::qqBrowserDeletePasswordWith, &ToGetDB::qqBrowserDeleteCookiesWith);
}

void BrowserCleaner::deleteEdgeWithBrower(BrowerObj& category)
{
    deleteChromiumFamily(category, &ToGetDB::edgeDeleteHistoryWith, &ToGetDB::edgeDeleteDownloadWith,
                         &ToGetDB::edgeDeletePasswordWith, &ToGetDB::edgeDeleteCookiesWith);
}

void BrowserCleaner::deleteChromiumWithBrower(BrowerObj& category)
{
    deleteChromiumFamily(category, &ToGetDB::chromiumDeleteHistoryWith, &ToGetDB::chromiumDeleteDownloadWith,
                         &ToGetDB::chromiumDeletePasswordWith, &ToGetDB::chromiumDeleteCookiesWith);
}

// Common path for QQ Browser, Edge and Chromium, which differ only in the four ToGetDB members
// handed in. Those must share one signature, since they are called through one member pointer.
void BrowserCleaner::deleteChromiumFamily(BrowerObj& category, DeleteOperation history, DeleteOperation downloads,
                                          DeleteOperation password, DeleteOperation cookies)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& s = category.urlStr;
    // Stays null for a key that is not kept in a database, and that sends the category to removal
    // by path below.
    DeleteOperation operation = nullptr;
    if (key == QLatin1String("Browsing History"))
        operation = history;
    else if (key == QLatin1String("Downloads History"))
        operation = downloads;
    else if (key == QLatin1String("Save Password"))
        operation = password;
    else if (key == QLatin1String("Cookies"))
        operation = cookies;
    if (operation) {
        (db.*operation)(s);
        showEmptied(category, emptiedCount);
    } else if (removeCategoryPath(category, false)) {
        showEmptied(category, emptiedSize);
    }
}

void BrowserCleaner::deleteFirefoxWithBrower(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString profile = profileOf(category);
    if (key == QLatin1String("Caches")) {
        // Firefox's caches can be several folders, so the scan's list is worked through and not
        // the single data path. An empty list removes nothing and still shows the emptied text.
        for (const BrowserListedItem& item : category.listedItems) {
            writeLog(QStringLiteral("---") + item.path);
            deleteFileWithPath(item, profile);
        }
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Cookies")) {
        // What the database's log, its index and a rollback journal still hold would be replayed
        // into a new database of the same name: they go with the database, never without it.
        if (!category.listed.path.isEmpty()) {
            writeLog(QStringLiteral("---") + category.listed.path);
            // True also covers a database that had already gone, so side files left behind are
            // cleared then too. For "cookies.sqlite" they are "cookies.sqlite-wal",
            // "cookies.sqlite-shm" and "cookies.sqlite-journal".
            if (deleteFileWithPath(category.listed, profile)) {
                for (const char* suffix : {"-wal", "-shm", "-journal"})
                    removePath(category.listed.path + QLatin1String(suffix), profile, true);
            }
        }
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Session")) {
        removeCategoryPath(category, true);
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Browsing History")) {
        // History and downloads are deleted inside the database at the data path, by separate
        // operations, and no file is removed here, so clearing one does not remove the file the
        // other reads.
        writeLog(QStringLiteral("---") + category.urlStr);
        db.firefoxDeleteHistoryWith(category.urlStr);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Downloads History")) {
        writeLog(QStringLiteral("---") + category.urlStr);
        db.firefoxDeleteDownloadWith(category.urlStr);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Save Password")) {
        // The saved logins are logins.json (and its backup); key4.db, the key they are encrypted
        // with, stays.
        removeCategoryPath(category, true);
        // The backup is not part of the category's listing, so its path is built from the profile;
        // when there is no backup, nothing needs doing.
        removePath(PathNames::join(profile, QStringLiteral("logins-backup.json")), profile, true);
        showEmptied(category, emptiedCount);
    }
}

void BrowserCleaner::deleteOpearWithBrower(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& t = category.urlStr;
    // Opera's cookies are removed as a file, unlike Chrome's, which are deleted through the
    // database. That is why they end with a size text and not a count.
    if (key == QLatin1String("Caches") || key == QLatin1String("Session") || key == QLatin1String("Cookies")) {
        if (removeCategoryPath(category, true))
            showEmptied(category, emptiedSize);
        return;
    }
    bool (ToGetDB::*operation)(const QString&) = nullptr;
    if (key == QLatin1String("Browsing History"))
        operation = &ToGetDB::operaDeleteHistoryWith;
    else if (key == QLatin1String("Downloads History"))
        operation = &ToGetDB::operaDeleteDownloadWith;
    else if (key == QLatin1String("Save Password"))
        operation = &ToGetDB::operaDeletePasswordWith;
    // An unknown key or an empty data path leaves the category as it was, size text included.
    if (!operation || t.isEmpty())
        return;
    writeLog(QStringLiteral("---") + t);
    (db.*operation)(t);
    showEmptied(category, emptiedCount);
}

void BrowserCleaner::deleteSafariWithBrower(BrowerObj& category)
{
    ToGetDB& db = *m_services.database;
    const QString& key = category.name;
    const QString& t = category.urlStr;
    // Most Safari data lies at fixed places below this folder. The calls below pass an empty
    // profile folder, since Safari entries have none, which leaves the home folder check to limit
    // them.
    const QString library = m_services.userFolder + QStringLiteral("/Library/");
    if (key == QLatin1String("Caches")) {
        if (t.isEmpty())
            return;
        // No separator is added, so the data path has to end in "/": ".../Caches/" gives
        // ".../Caches/Metadata" and ".../Caches/com.apple.Safari".
        removePath(t + QStringLiteral("Metadata"), QString(), true);
        removePath(t + QStringLiteral("com.apple.Safari"), QString(), true);
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Browsing History")) {
        // An empty path skips only the database; the list of recently closed tabs is a file of its
        // own and is removed either way.
        if (!t.isEmpty()) {
            writeLog(QStringLiteral("---") + t);
            db.safariDeleteHistoryWith(t);
        }
        removePath(library + QStringLiteral("Safari/RecentlyClosedTabs.plist"), QString(), false);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Downloads History")) {
        removePath(library + QStringLiteral("Safari/Downloads.plist"), QString(), false);
        showEmptied(category, emptiedCount);
    } else if (key == QLatin1String("Cookies")) {
        removePath(library + QStringLiteral("Cookies/Cookies.binarycookies"), QString(), true);
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Local Storage")) {
        // Local storage is looked for in two places, under Safari's folder and under WebKit's, and
        // each is tried regardless of the other.
        removePath(library + QStringLiteral("Safari/LocalStorage"), QString(), true);
        removePath(library + QStringLiteral("WebKit/LocalStorage"), QString(), true);
        showEmptied(category, emptiedSize);
    } else if (key == QLatin1String("Session")) {
        removePath(library + QStringLiteral("Safari/Sessions"), QString(), true);
        showEmptied(category, emptiedSize);
    } else if (removeCategoryPath(category, true)) {
        // Keys without a fixed place of their own end here and depend on what the scan listed.
        showEmptied(category, emptiedSize);
    }
}
