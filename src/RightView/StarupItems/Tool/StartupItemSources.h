#pragma once

#include "RightView/StarupItems/Tool/JtLoginStartItem.h"
#include "RightView/StarupItems/Tool/StartupItemFolders.h"
#include "RightView/StarupItems/Tool/StartupSource.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <mutex>
#include <optional>

struct AppServices;
class FileOperations;
class LoginItemList;

// Reads the four sources of startup items into records: the session's login items, the launch
// agents (the agent folders of both domains, those inside the support folders' subfolders and the
// applications' login-item folders), the launch daemons and the privileged helper tools, as the
// table of StartupSource lists them.
//
// Agents and daemons are scanned into two source lists; each list has its own lock, held by its
// scan for the whole run and by the merge while it reads the list, never both at once. Every
// refresh lists what is on the disk now: a record whose file is gone, or is another file now,
// leaves its list, the folders are scanned again for files not listed yet, and the login items
// are read anew and merged with the two lists. A record still listed stays the same object (and
// keeps its check mark). A removed agent, daemon or helper tool leaves its source list at once.
//
// Links: a source folder given as a link is listed through it, as the system reads it; an entry the
// page lists, or an entry looked for by name, is looked at as the entry it is (a final link not
// followed). Only what the system would start or open through a path (an agent's program, the
// application bundle holding it, a login item) is asked about with every link followed, since the
// system reaches it through them; that only names a record and picks its icon.
class StartupItemSources
{
public:
    // Kind numbers of the kind texts.
    enum Kind { LoginItemKind = 0, LaunchAgentKind = 1, LaunchDaemonKind = 2, PreferencePaneKind = 3 };

    // What the sources are read from. from() gives the program's own.
    struct Services {
        StartupItemFolders folders;
        LoginItemList* loginItems = nullptr; // the session's login items
        // Records each listed file as the guarded deleter will reach it, with its mount, and looks
        // at entries without following a final link; when null, what the folder's listing saw
        // stands and no entry is looked for by name.
        FileOperations* files = nullptr;

        static Services from(const AppServices& app);
    };

    explicit StartupItemSources(Services services);

    // The scans, on a worker: fill the agents' list, then the daemons' list (daemons, then helper
    // tools). A scan adds only paths its list does not hold yet.
    void scanLaunchAgents();
    void scanLaunchDaemons();
    // The source lists brought to what is on the disk now: records of files that are gone or were
    // replaced leave them, then both are scanned again.
    void refreshSources();

    // The refresh, on a worker: the source lists brought up to date (refreshSources), then the
    // login items merged with them; nothing when the login-item list cannot be read.
    std::optional<JtLoginStartItemList> refreshedList();
    // One record per login item that resolves, in the list's order; nothing when the list cannot
    // be read.
    std::optional<JtLoginStartItemList> loginItems();
    // The shown list: the login items, then each agent whose path is not yet in the list, then
    // each daemon or helper tool on the same condition. The records are the same objects.
    JtLoginStartItemList shownList(const JtLoginStartItemList& loginItems);

    // Takes a removed agent, daemon or helper tool out of its source list.
    void forget(const JtLoginStartItemPtr& record);
    // Adds each file or folder at the end of the session's login items, in order. Answers how many
    // were added.
    int addLoginItems(const QList<QUrl>& urls);

    // Copies of the source lists.
    JtLoginStartItemList launchAgentsList() const;
    JtLoginStartItemList launchDaemonsList() const;

    // A stopped engine ends its scans early and scans no more.
    void setBeStop(bool stop) { m_stop.store(stop); }
    bool isStopped() const { return m_stop.load(); }

    // ---- the naming rules ----
    // "登录项", "启动代理", "系统服务", "系统偏好设置" for kinds 0 to 3, "未知" for any other.
    static QString getItemTypeString(int kind);
    // The last dot-separated part of the label (the one before it when the last is a skip-word
    // and there is one before), each blank-separated word capitalised; the label itself when that
    // part is empty, and "" for no label.
    static QString getDisplayNameFromLabel(const QString& label);
    // The skip-words of the label rule, in lower case.
    static const QStringList& skipWords();
    // The absolute program the property list names: the first of "ProgramArguments" when it is a
    // text beginning with "/", else "Program" on the same condition; nothing otherwise or when the
    // file is no readable dictionary (a link is never read through).
    static std::optional<QString> getProgramPathFromPlist(const QString& plistPath);
    // The application a program belongs to: a path ending in ".app" itself when it exists; a
    // program inside an application bundle that exists, that bundle (the innermost); a program
    // inside a bundle that is gone, the first application of the application folders (one level)
    // whose "Contents/MacOS" holds an entry of the program's name (a link of that name counts,
    // dangling or not). A program outside every bundle belongs to none, whatever its name. The
    // program and its bundle exist when they are there once every link is followed.
    std::optional<QString> findAppBundleFromPath(const QString& program) const;
    // The file manager's name of a path: its last component, without ".app" for an application
    // (a folder once links are followed).
    static QString displayName(const QString& path);
    // A login item's path: the item's local path decoded once, standardized when it leads to a
    // folder (links followed, as a bundle is opened at it).
    static QString loginItemPath(const QUrl& url);

private:
    // Reads the source's folder into list.
    void scanSource(const StartupSource& source, JtLoginStartItemList& list);
    // One record per property list of folder that the list does not hold yet.
    void scanDirectory(const QString& folder, JtLoginStartItemList& list, const StartupSource& source);
    // The agent folders inside each subfolder of a support folder.
    void scanAppSupportHelpers(const QString& folder, JtLoginStartItemList& list, const StartupSource& source);
    // The property lists in the login-item folders of the folder's applications, and of the
    // applications of the same names in the user's applications folder.
    void scanInstalledAppLoginItems(const QString& folder, JtLoginStartItemList& list, const StartupSource& source);
    void scanPrivilegedHelperTools(const QString& folder, JtLoginStartItemList& list);
    JtLoginStartItemPtr recordForPropertyList(const QString& path, const QString& label,
                                              const StartupSource& source) const;
    // Whether the file a record lists is still there as the scan listed it.
    bool isStillListed(const JtLoginStartItem& record) const;

    Services m_services;
    mutable std::mutex m_agentsLock;
    JtLoginStartItemList m_launchAgentsList;
    mutable std::mutex m_daemonsLock;
    JtLoginStartItemList m_launchDaemonsList;
    std::atomic<bool> m_stop{false};
};
