#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// Where the junk of each category lies: the root folders of the system junk, mail attachments,
// trash and developer-tool categories, the chat-application table, and the filter of system roots
// the junk cleaner never scans. Class operations only, safe on any thread; roots are listed whether
// or not they exist (the scanner tests them).
class FindJunkerPath
{
public:
    FindJunkerPath() = delete;

    // Categories of a junk scan.
    enum Category { SystemJunk = 0, ApplicationJunk = 1, MailAttachments = 2, Trash = 3, DeveloperJunk = 4, ChatJunk = 5 };

    // Appends the roots of the category (0, 2, 3 or 4) to array; other categories add nothing.
    static void folderPath(int category, QStringList& array);

    // Appends path, as given, unless its standardized form begins with an excluded system root.
    static void getSubPathFilesWithPath(const QString& path, QStringList& array);

    // The standardized "/System/Library/Caches" and "/private/var/db/diagnostics", made once.
    static const QSet<QString>& excludedSystemRootPaths();

    // Appends the trash folders: ".Trashes/<real uid>" of every mounted volume under "/Volumes",
    // then the home folder's ".Trash" and "Library/Mobile Documents/.Trash".
    static void trashPaths(QStringList& array);

    // Whether path is a trash folder itself (not something inside one). Emptying the trash removes
    // what lies inside these folders, never the folders.
    static bool isTrashRoot(const QString& path);

    // Appends the developer-tool roots: the IDE's folders under "/Users/<login name>", then the
    // caches of package managers and build tools under the home folder.
    static void scanXcode(QStringList& array);

    // The chat-application table in a fixed order: each entry is a title and an array holding the
    // title again, then the application's folders in "~" form.
    static QList<QPair<QString, QStringList>> socialToolsCachePaths();

    // Whether string equals the bundle identifier of a running application.
    static bool isBelongRunningApp(const QString& string);
};
