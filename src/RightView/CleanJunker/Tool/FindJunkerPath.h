#pragma once

#include "RightView/CleanJunker/Tool/ApplicationJunkTarget.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

struct AppServices;
class ApplicationRegistry;
class CodeSigning;
class FileOperations;
class KwDiskVolums;
class MountedVolumes;
class RunningApplications;
class ScanFileSystem;

// Where the junk of each category lies: the root folders of the system junk, mail attachments,
// trash and developer-tool categories, the chat-application table, and the filter of system roots
// the junk cleaner never scans. Class operations only, safe on any thread; roots are listed whether
// or not they exist (the scanner tests them).
//
// It also holds the rules of the application-junk category (FindJunkerPathApplicationJunk.cpp):
// which cache, log and state folders of the user's Library belong to which application, and which
// data was left behind by applications that are no longer installed. Those run on the junk scan's
// thread, once per scan, and read the disk afresh each time.
class FindJunkerPath
{
public:
    FindJunkerPath() = delete;

    // What the rules read the machine through. None is owned; all must outlive the calls.
    struct Services {
        FileOperations* files = nullptr;            // the kind of an entry, a link not followed
        ScanFileSystem* scanFiles = nullptr;        // whether an entry is there, links followed
        RunningApplications* running = nullptr;     // the running applications
        ApplicationRegistry* applications = nullptr; // the installed applications
        CodeSigning* codeSigning = nullptr;         // the entitlements of a bundle
        KwDiskVolums* volumes = nullptr;            // the mounted volumes, for their trash folders
        // The program's own names among the caches and support folders (its bundle identifier and
        // name): never application junk.
        QSet<QString> ownNames;

        // The program's own, from its services.
        static Services from(const AppServices& app);
    };

    // Appends the roots of the category (a JunkCategory id: 0, 2, 3 or 4) to array; other
    // categories add nothing.
    static void folderPath(const Services& services, int category, QStringList& array);

    // Appends path, as given, unless its standardized form begins with an excluded system root.
    static void getSubPathFilesWithPath(const QString& path, QStringList& array);

    // The standardized "/System/Library/Caches" and "/private/var/db/diagnostics", made once.
    static const QSet<QString>& excludedSystemRootPaths();

    // Appends the trash folders: ".Trashes/<real uid>" of every mounted volume under "/Volumes",
    // then the home folder's ".Trash" and "Library/Mobile Documents/.Trash".
    static void trashPaths(const Services& services, QStringList& array);

    // Whether path is a trash folder itself (not something inside one): one of KwTrashRoots, which
    // holds every folder trashPaths can list. Emptying the trash removes what lies inside these
    // folders, never the folders.
    static bool isTrashRoot(const QString& path, MountedVolumes* mounts);

    // Appends the developer-tool roots: the IDE's folders under "/Users/<login name>", then the
    // caches of package managers and build tools under the home folder.
    static void scanXcode(QStringList& array);

    // The chat-application table in a fixed order: each entry is a title and an array holding the
    // title again, then the application's folders in "~" form.
    static QList<QPair<QString, QStringList>> socialToolsCachePaths();

    // Whether string equals the bundle identifier of a running application.
    static bool isBelongRunningApp(const Services& services, const QString& string);
    // The bundle identifiers of the running applications, read once for many isBelongRunningApp
    // questions.
    static QSet<QString> runningBundleIdentifiers(const Services& services);

    // ---- Application junk ----

    // Identifiers and names whose folders are never application junk, whichever program asks:
    // system services whose data must stay, and the usage counters' folder. Fixed.
    static const QSet<QString>& excludedUserCacheDirNames();
    // Those and the program's own names (Services::ownNames).
    static QSet<QString> excludedNames(const Services& services);

    // Whether an identifier looks like the bundle identifier of an application that is gone: it
    // has the shape of a bundle identifier (three labels or more), is neither the system's nor an
    // application group's, is not excluded, and neither equals an installed identifier nor is one's
    // parent or child along its dots.
    static bool isResidualBundleIdentifier(const QString& identifier, const QSet<QString>& installedBundleIDs,
                                           const QSet<QString>& excluded = excludedUserCacheDirNames());

    // The identifier of the sandbox container at path, from its metadata file; fallback when the
    // file is missing, not a regular file, unreadable or names no identifier.
    static QString containerIdentifierAtPath(const QString& path, const QString& fallback);

    // The leftover candidates of a home folder: preferences, saved states, support, cache and log
    // items, a few fixed folders of editors and mail clients, and the Library folders of sandbox
    // containers, each named after an identifier that is not installed as far as the identifier
    // alone can tell. Items reached through a symbolic link are left out, and so is the data of the
    // chat applications, which has a category of its own.
    static ApplicationJunkTargets residualCandidateTargetsForHomeDirectory(const Services& services,
                                                                          const QString& homeDirectory);

    // Resolves the owner of every target against the installed applications, gives pseudo owners
    // (developer-tool caches, system components, other applications' caches), turns the targets of
    // applications that are gone into leftovers, and appends the leftover candidates not yet
    // covered.
    static void markResidualTargets(const Services& services, ApplicationJunkTargets& targets,
                                    const QString& homeDirectory);

    // The application-junk targets of a home folder, marked, in the order they were found followed
    // by the appended leftovers.
    static ApplicationJunkTargets applicationJunkTargetsForHomeDirectory(const Services& services,
                                                                         const QString& homeDirectory);
};
