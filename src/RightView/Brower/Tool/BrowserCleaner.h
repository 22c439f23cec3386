#pragma once

#include "RightView/Brower/Tool/BrowerObj.h"
#include "RightView/Brower/Tool/BrowserCleanerServices.h"
#include "RightView/Brower/Tool/BrowserProcess.h"

#include <QList>
#include <QString>

class ToGetDB;

// The browser page's clean: closes the browsers whose data is about to go, then cleans each checked
// category of each checked entry by the routine of its browser key: rows deleted in the browser's
// database (ToGetDB), files and folders removed through the guarded deleter. Runs on the main
// thread; its waits let the main loop go on (BrowserCleanerServices::runMainLoop).
class BrowserCleaner
{
public:
    struct Result {
        bool stopped = false;              // the user went to the settings from the Safari prompt
        qsizetype cleanedCategories = 0;
        qsizetype skippedCategories = 0;   // database categories of a browser that still runs
    };

    explicit BrowserCleaner(BrowserCleanerServices services);

    // Whether the running application is the entry's browser: the same bundle or the same bundle
    // identifier; exactly the browser's name only when the entry knows neither. Never a part of a
    // name.
    static bool isBrowserOfEntry(const RunningApplication& application, const BrowerObj& entry);
    // The running applications that are the browser of some entry that is checked (wholly or
    // partly), each once, with its process pinned now.
    QList<BrowserProcess> browsersToClose(const BrowerObjList& browserArr) const;

    // SIGTERM to each process that still runs, through the services' sender.
    void doAction(const QList<BrowserProcess>& processes) const;
    // Whether none of the processes runs any more, waiting for them up to timeoutMs.
    bool waitForPidsToExitWithTimeout(const QList<BrowserProcess>& processes, int timeoutMs) const;
    // SIGTERM, a wait of up to firstWaitMs, SIGKILL to those left, a wait of up to secondWaitMs.
    // Answers those that still run.
    QList<BrowserProcess> closeBrowsers(const QList<BrowserProcess>& processes, int firstWaitMs = 10000,
                                        int secondWaitMs = 3000) const;

    // Cleans the checked categories of the checked entries, in order. A Safari entry whose folder
    // the program may not write to shows the full-disk-access prompt first: going to the settings
    // stops the clean there, closing it skips the entry. The database categories of an entry whose
    // browser is among stillRunning are left as they are (a live database loses data when its
    // journal goes) and show closeBrowserText. Each cleaned category shows "0 项" or "0 byte" and is
    // unchecked; each processed entry is unchecked.
    Result cleanBrowerFiles(const BrowerObjList& browserArr, const QList<BrowserProcess>& stillRunning);

    // Every removal of the clean: removes the entry at item.path through the guarded deleter, only
    // when it lies inside the user's folder and is reached from there without a symbolic link, is
    // neither the profile folder nor a folder holding it, and is still the entry the scan listed
    // (when the scan saw one). Answers whether nothing is left there.
    bool deleteFileWithPath(const BrowserListedItem& item, const QString& profileFolder = QString());

private:
    void cleanCategory(BrowerObj& category);
    void deleteGoogleWithBrower(BrowerObj& category);
    void deleteFirefoxWithBrower(BrowerObj& category);
    void deleteOpearWithBrower(BrowerObj& category);
    void deleteSafariWithBrower(BrowerObj& category);
    void deleteQQBrowserWithBrower(BrowerObj& category);
    void deleteEdgeWithBrower(BrowerObj& category);
    void deleteChromiumWithBrower(BrowerObj& category);
    // The routine the three above share, with the browser's history, downloads, password and
    // cookies deletes.
    using DeleteOperation = bool (ToGetDB::*)(const QString&);
    void deleteChromiumFamily(BrowerObj& category, DeleteOperation history, DeleteOperation downloads,
                              DeleteOperation password, DeleteOperation cookies);
    // Removes what is at path now (no identity of the scan's), logging it when log is set.
    bool removePath(const QString& path, const QString& profileFolder, bool log);
    // Removes the category's data path as the scan listed it. False, removing nothing, when it has
    // none of its own (its path is the profile folder itself).
    bool removeCategoryPath(BrowerObj& category, bool log);

    BrowserCleanerServices m_services;
};
