// The junk scan and clean on a Mac-shaped disk, as the user "demo": what the six categories show
// of the junk tests/macroot/root.txt lays out, and what a clean of a selection leaves on disk.

#include "Platform/FileOperations.h"
#include "Platform/MountedVolumes.h"
#include "Platform/UserDefaults.h"
#include "Door/GetAuthorization.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"
#include "RightView/CleanJunker/Tool/JunkCleaner.h"
#include "support/JunkServices.h"
#include "support/MacRootDisk.h"
#include "support/SystemBackends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString home = QStringLiteral("/Users/demo");

// The tree as the page lists it: one line per node, "[state] title size", indented by level.
// Children are listed by title, since walks and trash listings keep the file system's order.
void outline(const KwTreeNode& node, int level, QStringList& lines)
{
    lines.append(QString(level * 2, QLatin1Char(' '))
                 + QStringLiteral("[%1] %2 %3").arg(node.selectState()).arg(node.title(), node.size()));
    std::vector<const KwTreeNode*> children;
    for (const auto& child : node.detailChildren())
        children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(),
                     [](const KwTreeNode* a, const KwTreeNode* b) { return a->title() < b->title(); });
    for (const KwTreeNode* child : children)
        outline(*child, level + 1, lines);
}

QStringList outline(const KwTreeNode& category)
{
    QStringList lines;
    outline(category, 0, lines);
    return lines;
}

KwTreeNode* childTitled(const KwTreeNode& node, const QString& title)
{
    for (const auto& child : node.detailChildren()) {
        if (child->title() == title)
            return child.get();
    }
    return nullptr;
}

void selectSubtree(KwTreeNode* node, qint32 state)
{
    node->setSelectState(state);
    for (const auto& child : node->detailChildren())
        selectSubtree(child.get(), state);
}

// Cleans the selection through the page's own cleaner.
JunkCleaner::Result cleanSelection(KwTreeNode::NodeList& categories)
{
    std::vector<KwTreeNode*> roots;
    for (auto& category : categories)
        roots.push_back(category.get());
    // A deleter and file operations as the program builds them for the page's cleaner (without the
    // rest of the program's services: the usage counters would add their folder to the disk).
    const PlatformServices system = PlatformServices::system();
    static GetAuthorization* const deleter = new GetAuthorization(GetAuthorizationServices::forFiles(
        *system.files, *system.mounts, nullptr, *system.defaults, *system.authorization, *system.bookmarks));
    JunkCleaner cleaner({std::make_shared<FastCleanFileNode>(deleter, &systemMounts()), deleter,
                         &systemMounts()});
    return cleaner.clean(roots);
}

// Every file, folder and link under the folders the junk lives in.
QSet<QString> diskEntries()
{
    return ::diskEntries(
        {"/Users/demo", "/Library", "/private/var/log", "/private/var/folders", "/Volumes/Backup", "/Applications"});
}

QStringList withHome(QStringList paths)
{
    for (QString& path : paths) {
        if (path.startsWith(QLatin1Char('~')))
            path = home + path.mid(1);
    }
    paths.sort();
    return paths;
}

// A whole scan of the disk by a scanner of the test's own.
KwTreeNode::NodeList scanDisk()
{
    JunkServices services; // the platform's own
    FastCleanScanFile scanner(services.scanner());
    return scanner.beginScan().categories;
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(JunkScan, SixCategoriesShowTheJunkOfTheDisk)
{
    const KwTreeNode::NodeList categories = scanDisk();
    ASSERT_EQ(categories.size(), 6u);

    EXPECT_EQ(outline(*categories[0]), QStringList({
        "[1] 系统垃圾 36.00 KB",
        "  [1] DiagnosticReports 12.00 KB",
        "    [1] Quillpad_2024-05-02-101512.crash 12.00 KB",
        "  [1] DiagnosticReports 6.00 KB",
        "    [1] Lumen_2024-04-28-093020.crash 6.00 KB",
        "  [1] adobegc.log 2.00 KB",
        "    [1] adobegc.log 2.00 KB",
        "  [1] asl 16.00 KB",
        "    [1] 2024.05.02.U501.asl 16.00 KB",
    }));

    // Installed applications by name, with the caches of a widget whose container is named by its
    // metadata; system services' caches unselected; removed applications' leftovers apart, measured
    // by what they occupy and shown in decimal units, unselected; the chat applications' and the
    // group container's data not here at all.
    EXPECT_EQ(outline(*categories[1]), QStringList({
        "[1] 应用程序垃圾 504.06 KB",
        "  [1] Lumen Notes.app 256.00 KB",
        "    [1] com.lumenworks.notes 256.00 KB",
        "      [1] Cache.db 256.00 KB",
        "  [1] Orbit Player.app 44.00 KB",
        "    [1] Caches 32.00 KB",
        "      [1] Artwork.db 32.00 KB",
        "    [1] Caches 8.00 KB",
        "      [1] tiles.db 8.00 KB",
        "    [1] Logs 4.00 KB",
        "      [1] player.log 4.00 KB",
        "  [1] Quillpad.app 104.00 KB",
        "    [1] Quillpad 8.00 KB",
        "      [1] quillpad.log 8.00 KB",
        "    [1] io.quillpad.mac 96.00 KB",
        "      [1] Cache.db 96.00 KB",
        "  [0] macOS 系统组件 12.00 KB",
        "    [0] com.apple.helpd 12.00 KB",
        "      [0] index.db 12.00 KB",
        "  [0] 已卸载应用残留文件（疑似） 90 KB",
        "    [0] com.driftwood.reader 29 KB",
        "      [0] 缓存 25 KB",
        "        [0] Caches 25 KB",
        "          [0] pages.db 25 KB",
        "      [0] 配置文件 4 KB",
        "        [0] Preferences 4 KB",
        "          [0] com.driftwood.reader.plist 4 KB",
        "    [0] com.pixelmint.editor 61 KB",
        "      [0] 支持文件 20 KB",
        "        [0] com.pixelmint.editor 20 KB",
        "          [0] recent.db 20 KB",
        "      [0] 日志 0 Byte",
        "        [0] com.pixelmint.editor 0 Byte",
        "      [0] 缓存 41 KB",
        "        [0] com.pixelmint.editor 41 KB",
        "          [0] Cache.db 41 KB",
        "      [0] 配置文件 57 Byte",
        "        [0] com.pixelmint.editor.plist 57 Byte",
    }));
    // Largest application first.
    QStringList order;
    for (const auto& child : categories[1]->detailChildren())
        order.append(child->title());
    EXPECT_EQ(order, QStringList({"Lumen Notes.app", "Quillpad.app", "已卸载应用残留文件（疑似）", "Orbit Player.app",
                                  "macOS 系统组件"}));

    EXPECT_EQ(outline(*categories[2]), QStringList({
        "[1] 电子邮件附件 20.00 KB",
        "  [1] Mail Downloads 20.00 KB",
        "    [1] 8D2C4F61 20.00 KB",
        "      [1] Invoice.pdf 20.00 KB",
    }));

    // Each item of a trash is one unselected leaf, a folder with all it holds.
    EXPECT_EQ(outline(*categories[3]), QStringList({
        "[1] 废纸篓 96.02 KB",
        "  [0] .Trash 0.02 KB",
        "    [0] Old Project 0.01 KB",
        "    [0] Old.app 0.00 KB",
        "    [0] draft.txt 0.01 KB",
        "  [0] 501 96.00 KB",
        "    [0] Old Photos 32.00 KB",
        "    [0] old-notes.zip 64.00 KB",
    }));

    // A bundle a build made is no junk file: DerivedData shows what lies beside it.
    EXPECT_EQ(outline(*categories[4]), QStringList({
        "[1] Xcode垃圾文件 69.00 KB",
        "  [0] DerivedData 49.00 KB",
        "    [0] Quillpad-bfqlhq 49.00 KB",
        "      [0] Build 48.00 KB",
        "        [0] Intermediates.noindex 48.00 KB",
        "          [0] AppDelegate.o 48.00 KB",
        "      [0] info.plist 1.00 KB",
        "  [0] Devices 8.00 KB",
        "    [0] 0A1B2C3D 8.00 KB",
        "      [0] data 8.00 KB",
        "        [0] system.log 8.00 KB",
        "  [0] caches 12.00 KB",
        "    [0] modules-2 12.00 KB",
        "      [0] sync-core-1.8.jar 12.00 KB",
    }));

    EXPECT_EQ(outline(*categories[5]), QStringList({
        "[1] 社交工具垃圾 92.00 KB",
        "  [0] Slack 8.00 KB",
        "    [0] Caches 8.00 KB",
        "  [1] 微信 84.00 KB",
        "    [1] Caches 64.00 KB",
        "      [1] Caches 64.00 KB",
        "    [1] Logs 4.00 KB",
        "    [1] Photo files received via wechat 16.00 KB",
        "      [1] Image 16.00 KB",
        "        [1] photo.jpg 16.00 KB",
    }));
}

TEST(JunkScan, CleaningTheFirstSelectionRemovesExactlyTheSelectedJunk)
{
    const QSet<QString> before = diskEntries();
    KwTreeNode::NodeList categories = scanDisk();

    EXPECT_EQ(cleanSelection(categories).cleanFailedCount, 0);

    QSet<QString> appeared = diskEntries();
    EXPECT_TRUE(appeared.subtract(before).isEmpty());
    QSet<QString> gone = before;
    gone.subtract(diskEntries());
    // The selected files, and the folders below the scanned ones that the clean emptied; the
    // scanned folders themselves (the report folders, Mail Downloads, the system's asl) stay.
    EXPECT_EQ(sorted(gone), withHome({
        "/private/var/log/asl/2024.05.02.U501.asl",
        "/Library/Logs/adobegc.log",
        "/Library/Logs/DiagnosticReports/Quillpad_2024-05-02-101512.crash",
        "~/Library/Logs/DiagnosticReports/Lumen_2024-04-28-093020.crash",
        "~/Library/Caches/com.lumenworks.notes",
        "~/Library/Caches/com.lumenworks.notes/Cache.db",
        "~/Library/Caches/io.quillpad.mac",
        "~/Library/Caches/io.quillpad.mac/Cache.db",
        "~/Library/Logs/Quillpad",
        "~/Library/Logs/Quillpad/quillpad.log",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Caches",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Caches/Artwork.db",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Logs",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Logs/player.log",
        "~/Library/Containers/5D3A1C2E-0F4B-4E6A-9B7C-2A1D3E4F5A6B/Data/Library/Caches",
        "~/Library/Containers/5D3A1C2E-0F4B-4E6A-9B7C-2A1D3E4F5A6B/Data/Library/Caches/tiles.db",
        "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/8D2C4F61",
        "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/8D2C4F61/Invoice.pdf",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Caches",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Caches/Cache.db",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs/wechat.log",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Application Support/com.tencent.xinWeChat/2.0b4.0.9/5f2e/MessageTemp/chat1/Image",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Application Support/com.tencent.xinWeChat/2.0b4.0.9/5f2e/MessageTemp/chat1/Image/photo.jpg",
    })) << sorted(gone).join('\n').toStdString();
}

TEST(JunkScan, EmptyingTheTrashAndDeveloperJunkKeepsTheTrashFoldersAndWhatWasNotShown)
{
    KwTreeNode::NodeList categories = scanDisk();
    for (auto& category : categories)
        selectSubtree(category.get(), 0);
    selectSubtree(categories[3].get(), 1);
    selectSubtree(categories[4].get(), 1);
    const QSet<QString> before = diskEntries();

    EXPECT_EQ(cleanSelection(categories).cleanFailedCount, 0);

    // The trashes are empty, folders in them included; the trash folders themselves stay.
    for (const char* trash : {"/Users/demo/.Trash", "/Volumes/Backup/.Trashes/501"}) {
        EXPECT_TRUE(QFileInfo(QString::fromLatin1(trash)).isDir()) << trash;
        EXPECT_TRUE(QDir(QString::fromLatin1(trash)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) << trash;
    }
    // The application a build made was never shown, so it and the folders holding it stay.
    EXPECT_TRUE(QFileInfo(home + "/Library/Developer/Xcode/DerivedData/Quillpad-bfqlhq/Build/Products/Debug/"
                                 "Quillpad.app/Contents/Info.plist")
                    .isFile());
    for (const char* gone : {"Library/Developer/Xcode/DerivedData/Quillpad-bfqlhq/info.plist",
                             "Library/Developer/Xcode/DerivedData/Quillpad-bfqlhq/Build/Intermediates.noindex",
                             "Library/Developer/CoreSimulator/Devices/0A1B2C3D", ".gradle/caches/modules-2"})
        EXPECT_FALSE(entryExists(home + "/" + QString::fromLatin1(gone))) << gone;
    // The scanned folders themselves stay, emptied.
    for (const char* scanned : {"Library/Developer/CoreSimulator/Devices", ".gradle/caches"}) {
        const QString path = home + "/" + QString::fromLatin1(scanned);
        EXPECT_TRUE(QFileInfo(path).isDir()) << scanned;
        EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) << scanned;
    }
    // Everything of the other categories is still there.
    for (const char* kept : {"/Users/demo/Library/Caches/com.lumenworks.notes/Cache.db",
                             "/private/var/log/asl/2024.05.02.U501.asl", "/Library/Logs/adobegc.log",
                             "/Users/demo/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs/wechat.log"})
        EXPECT_TRUE(entryExists(QString::fromLatin1(kept))) << kept;
    QSet<QString> appeared = diskEntries();
    EXPECT_TRUE(appeared.subtract(before).isEmpty());
}

TEST(JunkScan, LeftoversOfARemovedApplicationGoOnlyWhenChosen)
{
    KwTreeNode::NodeList categories = scanDisk();
    KwTreeNode* section = childTitled(*categories[1], QStringLiteral("已卸载应用残留文件（疑似）"));
    ASSERT_TRUE(section);
    KwTreeNode* pixelmint = childTitled(*section, QStringLiteral("com.pixelmint.editor"));
    ASSERT_TRUE(pixelmint);
    // Only the leftovers: the other categories' first selection is left as it is.
    for (auto& category : categories)
        selectSubtree(category.get(), 0);
    selectSubtree(pixelmint, 1);
    const QSet<QString> before = diskEntries();

    EXPECT_EQ(cleanSelection(categories).cleanFailedCount, 0);

    QSet<QString> gone = before;
    gone.subtract(diskEntries());
    // The empty log folder is a leaf of its own and goes as well.
    EXPECT_EQ(sorted(gone), withHome({
        "~/Library/Application Support/com.pixelmint.editor",
        "~/Library/Application Support/com.pixelmint.editor/recent.db",
        "~/Library/Caches/com.pixelmint.editor",
        "~/Library/Caches/com.pixelmint.editor/Cache.db",
        "~/Library/Logs/com.pixelmint.editor",
        "~/Library/Preferences/com.pixelmint.editor.plist",
    }));
}

TEST(JunkScan, CachesOfARunningApplicationAreShownUnselected)
{
    // Lumen Notes runs: its program is a real one here.
    const QString program = QStringLiteral("/Applications/Lumen Notes.app/Contents/MacOS/Lumen Notes");
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess running;
    running.start(program, {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());

    KwTreeNode::NodeList categories = scanDisk();
    running.kill();
    running.waitForFinished();

    const KwTreeNode* lumen = childTitled(*categories[1], QStringLiteral("Lumen Notes.app"));
    ASSERT_TRUE(lumen);
    EXPECT_EQ(lumen->selectState(), 0);
    EXPECT_EQ(lumen->subTitle(), QStringLiteral("应用正在运行，请退出后重新扫描再清理。"));
    EXPECT_EQ(outline(*lumen), QStringList({
        "[0] Lumen Notes.app 256.00 KB",
        "  [0] com.lumenworks.notes 256.00 KB",
        "    [0] Cache.db 256.00 KB",
    }));
    // Another application stays selected.
    const KwTreeNode* quillpad = childTitled(*categories[1], QStringLiteral("Quillpad.app"));
    ASSERT_TRUE(quillpad);
    EXPECT_EQ(quillpad->selectState(), 1);

    EXPECT_EQ(cleanSelection(categories).cleanFailedCount, 0);
    EXPECT_TRUE(QFileInfo(home + "/Library/Caches/com.lumenworks.notes/Cache.db").isFile());
    EXPECT_FALSE(entryExists(home + "/Library/Caches/io.quillpad.mac"));
}

// Between the scan and the clean, a scanned cache folder becomes a link to a folder of documents
// holding a file of the same name: nothing there is touched, and the item counts as failed.
TEST(JunkScan, ACacheFolderReplacedByALinkAfterTheScanKeepsTheDocuments)
{
    KwTreeNode::NodeList categories = scanDisk();
    const QString cache = home + "/Library/Caches/com.lumenworks.notes";
    ASSERT_TRUE(QDir().mkpath(home + "/Documents/Keep"));
    QFile keep(home + "/Documents/Keep/Cache.db");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("my document");
    keep.close();
    ASSERT_TRUE(QDir().rename(cache, home + "/Documents/old-cache"));
    ASSERT_TRUE(QFile::link(home + "/Documents/Keep", cache));

    const JunkCleaner::Result result = cleanSelection(categories);

    EXPECT_EQ(result.cleanFailedCount, 1);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "my document");
    EXPECT_TRUE(QFileInfo(cache).isSymLink());
    // The rest of the selection went.
    EXPECT_FALSE(entryExists(home + "/Library/Caches/io.quillpad.mac/Cache.db"));
}

// The trash becomes a link to the documents before it is emptied: no document goes.
TEST(JunkScan, ATrashReplacedByALinkAfterTheScanKeepsTheDocuments)
{
    KwTreeNode::NodeList categories = scanDisk();
    for (auto& category : categories)
        selectSubtree(category.get(), 0);
    selectSubtree(categories[3].get(), 1);
    ASSERT_TRUE(QDir().rename(home + "/.Trash", home + "/old-trash"));
    ASSERT_TRUE(QDir().mkpath(home + "/Documents/Old Project"));
    for (const char* name : {"draft.txt", "Old Project/plan.txt"}) {
        QFile document(home + "/Documents/" + QString::fromLatin1(name));
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        document.write("mine");
    }
    ASSERT_TRUE(QFile::link(home + "/Documents", home + "/.Trash"));
    const QSet<QString> documents = ::diskEntries({"/Users/demo/Documents"});

    const JunkCleaner::Result result = cleanSelection(categories);

    EXPECT_EQ(result.cleanFailedCount, 3) << "the three items of ~/.Trash";
    EXPECT_EQ(::diskEntries({"/Users/demo/Documents"}), documents);
    // The other trash was emptied.
    EXPECT_TRUE(QDir(QStringLiteral("/Volumes/Backup/.Trashes/501"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}
