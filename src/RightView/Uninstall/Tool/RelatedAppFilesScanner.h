#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class FileOperations;
class FolderListingCache;

// The folders a related-files search looks in, worked out from a home folder.
struct RelatedFilesFolders {
    QString home;
    QString sharedFolder; // "/Users/Shared"

    // The current user's home folder and "/Users/Shared".
    static RelatedFilesFolders platformFolders();

    // Each folder once, in this order: the user's Caches, Application Support and Downloads, then
    // Library/Logs, Preferences, Saved Application State, Containers, LaunchAgents,
    // Application Support/CrashReporter and Application Scripts, then the shared folder.
    QStringList folderSet() const;
    // Where ticket files of the notification service live: Application Support/Growl/Tickets.
    QString growlTicketsFolder() const;
};

// Makes the uninstaller's records from paths, finds the files an application leaves in the
// user's Library folders (its related files) and totals the size of a list of records with nested
// paths counted once. It keeps nothing between calls: every operation runs on the calling thread
// and answers new records, so several may run at once. What makes a record takes the file
// operations it records the entry's identity through.
class RelatedAppFilesScanner
{
public:
    RelatedAppFilesScanner() = delete;

    // A record for path with an empty size. name is the last path component, with a final ".app"
    // (in any case) left out when path leads to a folder; bundleID and bundleVersion come from the
    // strings "CFBundleIdentifier" and "CFBundleShortVersionString" of "<path>/Contents/Info.plist"
    // ("" without them); isSystemApp tells whether bundleID begins with "com.apple."; date is the
    // creation date of path. appFlag changes nothing (1 for listed bundles, 0 for related files).
    static YbAppItemPtr getAppItemWithFilePath(FileOperations& files, const QString& path, int appFlag);
    // The same with the size text "0KB", for rows that are sized later.
    static YbAppItemPtr constructItem(FileOperations& files, const QString& path, int appFlag);
    // The same, sized: the size of the tree at path (a symbolic link counts as the link itself).
    static YbAppItemPtr aConstructItem(FileOperations& files, const QString& path, int appFlag);
    // The size text of the tree at path ("0.00 KB" for a missing path).
    static QString getFileSizeItem(const QString& path);

    // The related-files list of the application bundle at path; none for an empty path. In order:
    // the bundle's own record (sized); for each application in its "Contents/MacOS" folder, that
    // application's own list; then what the folders of the search hold under the bundle's name
    // key ("CFBundleName", else "CFBundleExecutable"), its identifier, and the identifier of
    // every bundle inside it. No path occurs twice, the first finding keeps its place.
    // Without a name key or with an identifier that is missing, "" or " ", the list holds the
    // bundle and its nested applications only.
    static std::optional<YbAppItemList> relatedFilesToApplicationAtPath(FileOperations& files, const QString& path);
    static std::optional<YbAppItemList> relatedFilesToApplicationAtPath(FileOperations& files, const QString& path,
                                                                        const RelatedFilesFolders& folders);
    // The same for an application nested in another one, without looking for a further level.
    static std::optional<YbAppItemList> relatedFilesForNestedApp(FileOperations& files, const QString& path,
                                                                 const RelatedFilesFolders& folders);
    // The lists of the applications directly in the bundle's "Contents/MacOS" folder (folders
    // whose extension is exactly "app"), one after the other in listing order.
    static YbAppItemList scanAppsInMacOSFolder(FileOperations& files, const QString& path,
                                               const RelatedFilesFolders& folders);

    // The size text of everything the records stand for, each byte once: a record whose path lies
    // inside another record's path adds nothing. Paths are compared standardized, with symbolic
    // links resolved in the folders that lead to them; a record that is itself a symbolic link
    // counts as the link, which is what its removal frees.
    static QString sizeOfRelatedItems(const YbAppItemList& items);
    static quint64 bytesOfRelatedItems(const YbAppItemList& items);
    // sizeOfRelatedItems of relatedFilesToApplicationAtPath.
    static QString getUninstallSizeItem(FileOperations& files, const QString& path);

    // The records that are not inside another record of the list, shortest path first (equal
    // lengths in string order); of records with the same path only the first is kept. With
    // resolveFolders, the folders leading to each path are resolved first; without it paths are
    // only standardized, and nothing but the standardization touches the disk.
    static YbAppItemList outermostItems(const YbAppItemList& items, bool resolveFolders);

    // Whether a name or identifier may select entries of a folder: it is neither empty, ".", ".."
    // nor holds "/" or a NUL character, and the same holds for it with its blanks removed.
    static bool isUsableKey(const QString& key);
};

// For each folder that exists as a folder, AddPathIfExists with nameKey, then with identifier.
void ScanDirectories(FileOperations& files, YbAppItemList& list, const QStringList& folders, const QString& nameKey,
                     const QString& identifier, FolderListingCache* cache = nullptr);

// The identifiers (not empty) of the bundles (extension "app", "appex" or "xpc" in any case) at any
// depth inside the bundle's "Contents" folder. Symbolic links are not followed.
QSet<QString> EmbeddedBundleIdentifiers(const QString& bundlePath);

// Appends a sized record (flag 0) for every entry directly in folder whose name, in lower case,
// equals the key or the key without its blanks, in lower case, alone or followed by ".plist",
// ".savedstate", ".log" or ".cache"; in listing order. A key that is not usable (isUsableKey)
// selects nothing, and so does a folder that cannot be listed.
void AddPathIfExists(FileOperations& files, YbAppItemList& list, const QString& folder, const QString& key,
                     FolderListingCache* cache = nullptr);

// The list without the records whose standardized path is empty or came earlier.
YbAppItemList DeduplicatedAppItems(const YbAppItemList& items);
