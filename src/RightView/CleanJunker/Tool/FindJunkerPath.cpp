/*
 * Supplies the junk scanner with the paths to look at, without measuring or deleting anything.
 * folderPath appends the roots of the system, mail, trash and developer categories to the caller's
 * list, passing many of them through a check against excluded system folders. Chat applications
 * come from a table of their own, whose "~" paths the reader must expand. The remaining functions
 * answer questions for the scan and the clean: whether a path is itself a trash folder, and which
 * applications are running. The platform services they need arrive in a Services value, which
 * from() fills from the application's own.
 */
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

#include "Platform/BundleInfo.h"
#include "Platform/PlatformFolders.h"
#include "Platform/RunningApplications.h"
#include "Public/AppServices.h"
#include "Public/KwDiskVolums.h"
#include "Door/KwPathSafety.h"
#include "Door/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"
#include "RightView/CleanJunker/Tool/XcodeCacheScanner.h"


namespace {

// "~/x" with the home folder in place of "~"; any other path unchanged. A trailing "/" stays.
QString expandTilde(const QString& path, const QString& home)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

} // namespace

// Takes over the services the path functions and the scanner work with, and adds this
// application's own identifier and name. Callers must use a filled value, since trashPaths and the
// running checks dereference its members without a test.
FindJunkerPath::Services FindJunkerPath::Services::from(const AppServices& app)
{
    Services services;
    services.files = app.files;
    services.scanFiles = app.scanFiles;
    services.running = app.running;
    services.applications = app.applications;
    services.codeSigning = app.codeSigning;
    services.volumes = app.volumes;
    for (const QString& name : {BundleInfo::bundleIdentifier(), BundleInfo::bundleName()}) {
        // An empty name is left out, so the set holds real names only; if identifier and name are
        // equal, it holds one.
        if (!name.isEmpty())
            services.ownNames.insert(name);
    }
    return services;
}

// The roots are standardized in the same way as the paths tested against them in
// getSubPathFilesWithPath. If only one side were, two spellings of the same folder could fail to
// match.
const QSet<QString>& FindJunkerPath::excludedSystemRootPaths()
{
    // A function-local static is made once, thread-safely, on first use.
    static const QSet<QString> roots{PathStandardizer::standardize(QStringLiteral("/System/Library/Caches")),
                                     PathStandardizer::standardize(QStringLiteral("/private/var/db/diagnostics"))};
    return roots;
}

// Appends the path itself and does not list what is in it. A path at or below an excluded root is
// dropped silently, so a caller cannot tell from the call whether anything was added.
void FindJunkerPath::getSubPathFilesWithPath(const QString& path, QStringList& array)
{
    const QString standardized = PathStandardizer::standardize(path);
    for (const QString& root : excludedSystemRootPaths()) {
        if (standardized.startsWith(root))
            return;
    }
    // The path goes in as it was given; the standardized form serves the comparison only.
    array.append(path);
}

// Appends to the list without clearing it and without checking that a path exists, so callers must
// expect missing ones. A category without fixed roots leaves the list unchanged.
void FindJunkerPath::folderPath(const Services& services, int category, QStringList& array)
{
    const QString home = PlatformFolders::homeDirectory();
    switch (category) {
    case JunkCategory::SystemJunk:
        getSubPathFilesWithPath(QStringLiteral("/Library/Logs/CreativeCloud/"), array);
        getSubPathFilesWithPath(QStringLiteral("/Library/Logs/Adobe/"), array);
        // A fixed single file, appended directly without the check for excluded roots.
        array.append(QStringLiteral("/Library/Logs/adobegc.log"));
        for (const char* root : {"~/Library/Logs/CoreSimulator/", "~/Library/Application Support/CrashReporter",
                                 "~/Library/Logs/DiagnosticReports"})
            getSubPathFilesWithPath(expandTilde(QString::fromUtf8(root), home), array);
        // These paths are absolute and belong to the whole system, so they need no home folder,
        // unlike the group before them.
        for (const char* root : {"/private/var/log/DiagnosticMessages", "/private/var/log/asl",
                                 "/private/var/log/daily.out", "/private/var/log/weekly.out",
                                 "/private/var/log/monthly.out", "/private/var/log/fsck_apfs.log",
                                 "/private/var/log/fsck_apfs_error.log", "/private/var/log/fsck_hfs.log",
                                 "/Library/Logs/DiagnosticReports"})
            getSubPathFilesWithPath(QString::fromUtf8(root), array);
        break;
    case JunkCategory::MailAttachments:
        // The user domain has one Library folder.
        array.append(PlatformFolders::userLibraryDirectory()
                     + QStringLiteral("/Containers/com.apple.mail/Data/Library/Mail Downloads"));
        break;
    case JunkCategory::Trash:
        trashPaths(services, array);
        break;
    case JunkCategory::DeveloperJunk:
        scanXcode(array);
        break;
    default:
        break; // application junk comes from targets, chat junk from its own table
    }
}

// Lists the current user's trash on each mounted volume first, then the two in the home folder.
// Those two are appended whether they exist or not.
void FindJunkerPath::trashPaths(const Services& services, QStringList& array)
{
    // A volume keeps one trash folder per user, named by the numeric user id. For user 501 and a
    // volume at "/Volumes/Data" the result is "/Volumes/Data/.Trashes/501".
    const QString uid = QString::number(int(PlatformFolders::realUserId()));
    for (const KwVolumDetail& volume : services.volumes->allDiskVolums()) {
        // A volume mounted elsewhere, such as the one at "/", is passed over; the user's trash in
        // the home folder is added below.
        if (volume.volRootDir().startsWith(QLatin1String("/Volumes")))
            array.append(volume.volRootDir() + QStringLiteral("/.Trashes/") + uid);
    }
    const QString home = PlatformFolders::homeDirectory();
    array.append(home + QStringLiteral("/.Trash"));
    array.append(home + QStringLiteral("/Library/Mobile Documents/.Trash"));
}

// True only for a trash folder itself, not for the items in it. Works in two steps: a cheap test
// of the name rejects nearly all paths, and only the rest are compared with the actual trash
// roots.
bool FindJunkerPath::isTrashRoot(const QString& path, MountedVolumes* mounts)
{
    // Both sides of the later comparison are folded, so they are compared in the same form. The
    // string must outlive the name view below, which points into it.
    const QString standardized = PathStandardizer::folded(path);
    if (standardized.isEmpty())
        return false;
    // Every trash folder is named ".Trash" or lies directly in a ".Trashes" folder: any other path
    // is none, without looking up the home folder and the volumes (the clean asks for every item).
    const QStringView name = QStringView(standardized).mid(standardized.lastIndexOf(QLatin1Char('/')) + 1);
    // "/Users/me/.Trash/a" fails both tests and ends here. "/Volumes/Data/.Trashes/501" gets
    // through by its parent, although its own name is just "501".
    if (name != QLatin1String(".Trash") && !KwParentPath(standardized).endsWith(QLatin1String("/.Trashes")))
        return false;
    // The deleter's trash folders take in every volume trash the scan can list (any mounted volume,
    // whether its capacity could be read or not), and they come from the kept mount table: no
    // volume enumeration per deleted file.
    const QString home = PlatformFolders::homeDirectory();
    // The name alone is not enough: a folder called ".Trash" somewhere in a project passes the
    // test above but equals none of these roots. Without a mount table, an empty list stands in
    // for the volumes.
    for (const QString& root : mounts ? KwTrashRoots(home, *mounts) : KwTrashRoots(home, QStringList())) {
        if (PathStandardizer::folded(root) == standardized)
            return true;
    }
    return false;
}

// Puts the paths found by the Xcode scanner first, then the fixed caches of simulators, package
// managers and build tools. Only the fixed ones go through the check for excluded roots.
void FindJunkerPath::scanXcode(QStringList& array)
{
    array.append(XcodeCacheScanner::scanXcodeCaches());
    const QString home = PlatformFolders::homeDirectory();
    for (const char* root : {"~/Library/Developer/CoreSimulator/iOS Device Logs", "~/Library/Caches/CocoaPods",
                             "~/.gradle/caches", "~/.gradle/daemon", "~/.m2/repository", "~/Library/Caches/Homebrew",
                             "~/.cargo/registry/cache", "~/.cargo/git/db", "~/Library/pnpm", "~/Library/Caches/pnpm",
                             "~/Library/Caches/Yarn", "~/.cache/yarn", "~/Library/Caches/npm"})
        getSubPathFilesWithPath(expandTilde(QString::fromUtf8(root), home), array);
}

// Each entry carries its title twice, as the pair's first value and as element 0 of the list, so
// readers start at index 1 for the paths. The list keeps its order, which is the order in which
// applications are added to the category. Parts of the QQ and WeChat paths, such as "Application
// Support/QQ" and "Library/Caches", also decide how scanSocialTools treats them, so editing a path
// can change its handling.
QList<QPair<QString, QStringList>> FindJunkerPath::socialToolsCachePaths()
{
    const auto entry = [](const QString& title, QStringList paths) {
        // The list is taken by value, so the title is put in front of a copy of its own.
        paths.prepend(title);
        return qMakePair(title, paths);
    };
    return {
        entry(QStringLiteral("QQ"),
              {QStringLiteral("~/Library/Containers/com.tencent.qq/Data/Library/Caches/com.tencent.qq"),
               QStringLiteral("~/Library/Containers/com.tencent.qq/Data/Library/Application Support/QQ"),
               QStringLiteral("~/Library/Containers/com.tencent.qq/Data/Library/Logs"),
               QStringLiteral("~/Library/Containers/com.tencent.qq/Data/Library/Application Support/com.tencent.qq/Application Data/Avatar"),
               QStringLiteral("~/Library/Containers/com.tencent.qq/Data/Documents/QQImageCache")}),
        entry(QStringLiteral("微信"),
              {QStringLiteral("~/Library/Containers/com.tencent.xinWeChat/Data/Library/Caches"),
               QStringLiteral("~/Library/Containers/com.tencent.xinWeChat/Data/Library/Application Support/com.tencent.xinWeChat"),
               QStringLiteral("~/Library/Application Support/com.tencent.xinWeChat"),
               QStringLiteral("~/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs"),
               QStringLiteral("~/Library/Containers/com.tencent.xinWeChat/Data/Documents/cacheDir")}),
        entry(QStringLiteral("钉钉"),
              {QStringLiteral("~/Library/Caches/com.alibaba.DingTalkMac"),
               QStringLiteral("~/Library/Containers/com.alibaba.dingtalk/Data/Library/Caches"),
               QStringLiteral("~/Library/Containers/com.alibaba.dingtalk/Data/Library/Application Support/DingTalk"),
               QStringLiteral("~/Library/Containers/com.alibaba.DingTalkMac/Data/Library/Caches"),
               QStringLiteral("~/Library/Containers/com.alibaba.DingTalkMac/Data/Library/Application Support/DingTalk"),
               QStringLiteral("~/Library/Application Support/DingTalkMac"),
               QStringLiteral("~/Library/Application Support/DingTalk"),
               QStringLiteral("~/Library/Containers/com.alibaba.dingtalk/Data/Library/Logs"),
               QStringLiteral("~/Library/Containers/com.alibaba.DingTalkMac/Data/Library/Logs")}),
        // The container path is the table's own; it names no real container and so finds nothing.
        entry(QStringLiteral("Telegram"),
              {QStringLiteral("~/Library/Containers/com.telegram.desktopcache"),
               QStringLiteral("~/Library/Application Support/Telegram Desktop"),
               QStringLiteral("~/Library/Caches/com.telegram.desktop")}),
        entry(QStringLiteral("WhatsApp"),
              {QStringLiteral("~/Library/Containers/net.whatsapp.WhatsApp/Data/Library/Caches"),
               QStringLiteral("~/Library/Containers/net.whatsapp.WhatsApp/Data/Library/Application Support/WhatsApp")}),
        entry(QStringLiteral("Slack"),
              {QStringLiteral("~/Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches"),
               QStringLiteral("~/Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Application Support/Slack"),
               QStringLiteral("~/Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Logs")}),
        entry(QStringLiteral("飞书"),
              {QStringLiteral("~/Library/Containers/com.larkspace.desktop.feishu/Data/Library/Caches"),
               QStringLiteral("~/Library/Containers/com.larkspace.desktop.feishu/Data/Library/Application Support/Feishu"),
               QStringLiteral("~/Library/Containers/com.larkspace.desktop.feishu/Data/Library/Logs")}),
    };
}

// Asks for the running applications on each call, so the set is a snapshot that does not follow
// later starts and exits. Applications without an identifier are left out.
QSet<QString> FindJunkerPath::runningBundleIdentifiers(const Services& services)
{
    QSet<QString> identifiers;
    for (const RunningApplication& application : services.running->runningApplications()) {
        if (!application.bundleIdentifier.isEmpty())
            identifiers.insert(application.bundleIdentifier);
    }
    return identifiers;
}

// Needs the exact identifier, case included: with "a.b" running, "a.b.c" gives false. An empty
// string gives false as well, because applications without an identifier are passed over.
bool FindJunkerPath::isBelongRunningApp(const Services& services, const QString& string)
{
    // The running applications are asked for again on every call. For many strings, one set from
    // runningBundleIdentifiers gives the same exact match with a single query.
    for (const RunningApplication& application : services.running->runningApplications()) {
        if (!application.bundleIdentifier.isEmpty() && application.bundleIdentifier == string)
            return true;
    }
    return false;
}
