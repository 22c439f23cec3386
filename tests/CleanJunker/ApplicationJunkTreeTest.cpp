/*
 * Runs the scan of application junk targets over real files in a temporary home and checks the
 * tree it builds and the byte total it returns. A test writes files, describes them as targets,
 * passes both through the fixture's scanner, and then reads titles, selection states and sizes
 * downward from the root node. Running applications and registered bundles are part of the fixture
 * home's state, so they have to be set before the scan that should see them. The scanner is a
 * subclass that can stop itself in mid-walk, which makes an interrupted scan repeatable.
 */
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"


#include "support/JunkServices.h"
#include "support/ApplicationJunkHome.h"
#include "support/BundleFixture.h"
#include "support/QtPrinters.h"
#include "support/TestPrivileges.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Target = ApplicationJunkTarget;

// The texts shown to the user are compared exactly, so a change of wording in the scanner has to
// be repeated here.
const QString runningWarning = QStringLiteral("应用正在运行，请退出后重新扫描再清理。");
const QString sectionTitle = QStringLiteral("已卸载应用残留文件（疑似）");

QStringList titles(const KwTreeNode& node)
{
    QStringList list;
    for (const auto& child : node.detailChildren())
        list.append(child->title());
    return list;
}

// Looks at direct children only and returns the first match. The pointer belongs to the parent
// node, and a missing title gives null, which some tests expect and others must rule out before
// they go on.
const KwTreeNode* childTitled(const KwTreeNode& node, const QString& title)
{
    for (const auto& child : node.detailChildren()) {
        if (child->title() == title)
            return child.get();
    }
    return nullptr;
}

// Computes what a file takes up on disk, not its length: st_blocks counts units of 512 bytes, so a
// file of one byte in a 4096-byte block has 8 of them and gives 4096. A link is measured itself,
// not the file it points to.
quint64 allocatedSize(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return quint64(status.st_blocks) * 512;
}

// A scanner that can stop itself once the walk has reported a given number of paths.
class StoppingScanner : public FastCleanScanFile
{
public:
    explicit StoppingScanner(Services services) : FastCleanScanFile(std::move(services)) {}

    // Counts down once per reported path, so 1 stops the scan at the first report. Zero or a
    // negative value leaves the scanner running to its end.
    int stopAfterReports = -1;

protected:
    void reportVisitedPath(const QString& path) override
    {
        // The base class handles the path first, so the report that triggers the stop is still
        // processed in full.
        FastCleanScanFile::reportVisitedPath(path);
        // Testing for a positive value before decrementing lets the counter rest at 0 after it has
        // fired, and keeps the default of -1 from counting at all.
        if (stopAfterReports > 0 && --stopAfterReports == 0)
            setBeStop(true);
    }
};

class ApplicationJunkTreeTest : public ::testing::Test
{
protected:
    // Only describes a target; nothing is created on disk, so the test has to write the files
    // itself. The owner also serves as the name, which a test overrides when it needs to tell the
    // two apart.
    Target target(const QString& relative, const QString& owner, const QString& kind = Target::Cache,
                  const QString& sourceOwner = QString())
    {
        Target item;
        item.path = home.file(relative);
        item.owner = owner;
        item.name = owner;
        item.kind = kind;
        item.sourceOwner = sourceOwner;
        return item;
    }
    // The type may be empty, which the scan has to accept.
    Target leftover(const QString& relative, const QString& owner, const QString& type)
    {
        Target item = target(relative, owner, Target::Residual);
        item.residualType = type;
        return item;
    }
    // Results go to the fixture's one root node. Tests that scan repeatedly pass a fresh node
    // instead, so that the results of one case cannot be mistaken for those of another.
    quint64 scan(const ApplicationJunkTargets& targets)
    {
        return scanner.scanApplicationTargets(targets, &category);
    }

    // The order of these members matters: the services are built from the home's platform and the
    // scanner from the services, so each is constructed after the one it draws on and destroyed
    // before it.
    ApplicationJunkHome home;
    JunkServices services{home.platform()};
    StoppingScanner scanner{services.scanner()};
    KwTreeNode category;
};

// Both targets name the same owner and so share one group, but only the second has a source owner
// that is running. That is enough to unselect the group and give it the warning, while the source
// that is not running keeps its own selection.
TEST_F(ApplicationJunkTreeTest, AGroupTurnsUnselectedOnceOneOfItsSourcesRuns)
{
    home.writeFile("Library/Caches/com.example.editor/a", "aaaa");
    home.writeFile("Library/Caches/org.example.helper/b", "bb");
    home.running.setApplications({{"org.example.helper", "/Applications/Helper.app"}});

    scan({target("Library/Caches/com.example.editor", "com.example.editor"),
          target("Library/Caches/org.example.helper", "com.example.editor", Target::Cache, "org.example.helper")});

    ASSERT_EQ(category.detailChildren().size(), 1u);
    const KwTreeNode& group = *category.detailChildren().front();
    EXPECT_EQ(group.selectState(), 0);
    EXPECT_EQ(group.subTitle(), runningWarning);
    EXPECT_TRUE(group.running());
    // Nodes inside a group are titled after their folders, which here happen to look like owner
    // names.
    const KwTreeNode* first = childTitled(group, "com.example.editor");
    const KwTreeNode* second = childTitled(group, "org.example.helper");
    ASSERT_TRUE(first && second);
    // The group's state of 0 is not pushed down: the idle source and its file stay at 1. On the
    // running source both levels are at 0.
    EXPECT_EQ(first->selectState(), 1);
    EXPECT_EQ(first->detailChildren().front()->selectState(), 1);
    EXPECT_EQ(second->selectState(), 0);
    EXPECT_EQ(second->detailChildren().front()->selectState(), 0);
}

// Two identifiers match when they are equal or when one continues the other after a dot. "a.b" and
// "a.b.c" match whichever of them is running, but "a.b" and "a.b2" do not, because the next
// character is not a dot. A plain prefix comparison would get that pair wrong.
TEST_F(ApplicationJunkTreeTest, RunningMatchesAlongTheDotsInBothDirections)
{
    struct Case {
        const char* running;
        const char* owner;
        bool runs;
    };
    const Case cases[] = {
        {"a.b", "a.b.c", true}, {"a.b.c", "a.b", true}, {"a.b", "a.b2", false}, {"a.b", "a.b", true}, {"x.y", "a.b", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.running) + " / " + item.owner);
        home.writeFile(QStringLiteral("Library/Caches/%1/f").arg(item.owner), "f");
        home.running.setApplications({{item.running, "/Applications/X.app"}});
        // A node per case keeps the count below at one group. Files of earlier cases stay on disk
        // but are not listed as targets.
        KwTreeNode node;
        scanner.scanApplicationTargets({target("Library/Caches/" + QString::fromUtf8(item.owner), item.owner)}, &node);
        ASSERT_EQ(node.detailChildren().size(), 1u);
        const KwTreeNode& group = *node.detailChildren().front();
        EXPECT_EQ(group.running(), item.runs);
        EXPECT_EQ(group.selectState(), item.runs ? 0 : 1);
        // The second line of a group holds the owner's identifier until the warning takes its
        // place.
        EXPECT_EQ(group.subTitle(), item.runs ? runningWarning : QString::fromUtf8(item.owner));
    }
}

// The display name gives the title, and the bundle name steps in when the display name is empty.
// The ending ".app" is added only when it is not there yet, whatever its case: "Editor" becomes
// "Editor.app", but "Viewer.APP" stays as it is.
TEST_F(ApplicationJunkTreeTest, GroupTitleComesFromTheRegisteredApplication)
{
    struct Case {
        const char* displayName;
        const char* bundleName;
        const char* title;
    };
    const Case cases[] = {
        {"Editor", "", "Editor.app"},
        {"Viewer.APP", "", "Viewer.APP"},
        {"", "Player", "Player.app"},
    };
    int index = 0;
    for (const Case& item : cases) {
        // Each case gets its own identifier and bundle, starting with com.example.app1, so no case
        // can pick up the registration of another.
        const QString owner = QStringLiteral("com.example.app%1").arg(++index);
        const QString bundle =
            writeBundle(home.file(QStringLiteral("Applications/App%1.app").arg(index)), owner,
                        QString::fromUtf8(item.bundleName), QString::fromUtf8(item.displayName));
        home.registry.setApplication(owner, bundle);
        home.writeFile("Library/Caches/" + owner + "/f", "f");
        KwTreeNode node;
        scanner.scanApplicationTargets({target("Library/Caches/" + owner, owner)}, &node);
        ASSERT_EQ(node.detailChildren().size(), 1u);
        EXPECT_EQ(node.detailChildren().front()->title(), QString::fromUtf8(item.title));
        EXPECT_EQ(node.detailChildren().front()->image(), KwTreeNode::Image::workspaceIcon(bundle));
    }

    // Nothing registered: the target's name, and a generic image.
    home.writeFile("Library/Caches/Gone/f", "f");
    Target unregistered = target("Library/Caches/Gone", "Gone");
    // The name is made different from the owner and the folder, so the title can only have come
    // from the name.
    unregistered.name = "Gone Name";
    KwTreeNode node;
    scanner.scanApplicationTargets({unregistered}, &node);
    ASSERT_EQ(node.detailChildren().size(), 1u);
    EXPECT_EQ(node.detailChildren().front()->title(), "Gone Name");
    EXPECT_EQ(node.detailChildren().front()->image(), KwTreeNode::Image::systemImage("MultipleDocuments"));
}

// Mixes leftovers of one owner with ordinary targets in a single scan, because the two kinds
// differ in where they are filed, how they are measured, how their sizes are written and whether
// an empty folder is shown.
TEST_F(ApplicationJunkTreeTest, LeftoversGoToTheirSectionByOwnerAndTypeWithDecimalSizes)
{
    const QString plist = home.writeFile("Library/Preferences/com.gone.tool.plist", QByteArray(1500, 'p'));
    home.makeDir("Library/Application Support/com.gone.tool");
    home.makeDir("Library/Caches/com.example.cache");                            // empty, not a leftover
    home.writeFile("Library/Caches/com.example.other/data", QByteArray(2048, 'd')); // ordinary

    // This leftover has no type. Its folder appears on disk only with the next line, which is
    // early enough because the path is not looked at before the scan.
    Target untyped = leftover("Library/Saved Application State/com.gone.tool.savedState", "com.gone.tool", QString());
    home.writeFile("Library/Saved Application State/com.gone.tool.savedState/window", "w");
    const quint64 total = scan({leftover("Library/Preferences/com.gone.tool.plist", "com.gone.tool", Target::PreferencesType),
                                leftover("Library/Application Support/com.gone.tool", "com.gone.tool", Target::SupportType),
                                untyped, target("Library/Caches/com.example.cache", "com.example.cache"),
                                target("Library/Caches/com.example.other", "com.example.other")});

    // The section comes first because it is larger: 1500 + 4096 = 5596 bytes against 2048. The
    // empty ordinary folder has no entry.
    EXPECT_EQ(titles(category), QStringList({sectionTitle, "com.example.other"}));
    const KwTreeNode* section = childTitled(category, sectionTitle);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->residualRole(), KwTreeNode::ResidualRole::Section);
    // Leftovers start unselected at every level checked here, so nothing in the section is cleaned
    // unless the user chooses it.
    EXPECT_EQ(section->selectState(), 0);
    ASSERT_EQ(titles(*section), QStringList({"com.gone.tool"}));
    const KwTreeNode& owner = *section->detailChildren().front();
    EXPECT_EQ(owner.residualRole(), KwTreeNode::ResidualRole::App);
    EXPECT_EQ(owner.subTitle(), QStringLiteral("未找到对应应用，默认不清理。"));
    EXPECT_EQ(owner.image(), KwTreeNode::Image::systemImage("Caution"));
    EXPECT_EQ(owner.selectState(), 0);
    // Type nodes come in the order of their first target (shortest path first); a leftover
    // without a type is a cache.
    EXPECT_EQ(titles(owner), QStringList({Target::PreferencesType, Target::SupportType, Target::CacheType}));

    // The support folder has no files, yet it has a node of zero bytes, since for a leftover the
    // folder itself is what remains.
    const KwTreeNode* support = childTitled(owner, Target::SupportType);
    ASSERT_EQ(titles(*support), QStringList({"com.gone.tool"}));
    const KwTreeNode& emptyFolder = *support->detailChildren().front();
    EXPECT_TRUE(emptyFolder.detailChildren().empty());
    EXPECT_EQ(emptyFolder.nodeSize(), 0);
    EXPECT_EQ(emptyFolder.size(), "0 Byte");
    EXPECT_EQ(emptyFolder.selectState(), 0);

    // Leftover files are measured logically when they are targets themselves, by allocation
    // when the walk meets them; their texts and their groups' texts are decimal.
    const KwTreeNode* preferences = childTitled(owner, Target::PreferencesType);
    // In decimal units 1500 bytes are 1.5 KB, which is written without fraction digits as "2 KB".
    EXPECT_EQ(preferences->detailChildren().front()->nodeSize(), 1500);
    EXPECT_EQ(preferences->size(), "2 KB");
    const quint64 windowSize = allocatedSize(home.file("Library/Saved Application State/com.gone.tool.savedState/window"));
    // The sizes below hold only where a file of one byte takes up 4096 bytes. On another file
    // system this line fails first and says why.
    ASSERT_EQ(windowSize, 4096u) << "one block of the file system";
    EXPECT_EQ(section->nodeSize(), 1500 + 4096);
    // The texts come from the sum and not from adding rounded texts: 5596 bytes are 5.6 KB and
    // become "6 KB".
    EXPECT_EQ(section->size(), "6 KB");
    EXPECT_EQ(owner.size(), section->size());

    // The ordinary group keeps binary texts; the empty ordinary folder is not shown.
    const KwTreeNode* other = childTitled(category, "com.example.other");
    // 2048 / 1024 gives "2.00 KB". This file is met by a walk too, but it counts with its length
    // and not with the 4096 bytes it takes up on disk, so measuring by allocation is limited to
    // leftovers.
    EXPECT_EQ(other->size(), "2.00 KB");
    EXPECT_EQ(childTitled(category, "com.example.cache"), nullptr);
    EXPECT_EQ(total, 1500u + 4096u + 2048u);
    // Both modes have to be off once the scan returns, because the same scanner object can be used
    // for further scans and would carry them along.
    EXPECT_FALSE(scanner.scanningApplicationTargets());
    EXPECT_FALSE(scanner.measuringAllocatedSize());
    Q_UNUSED(plist);
}

TEST_F(ApplicationJunkTreeTest, ALeftoverFolderThatCannotBeListedIsNotShown)
{
    // Root lists every folder, so the scan runs as an unprivileged user against a folder it may
    // look at but not list.
    const QString folder = home.makeDir("Library/Application Support/com.locked.app");
    // Every folder on the way down must be open to other users. Otherwise the unprivileged user
    // would already fail higher up, and the test would pass without having reached the locked
    // folder.
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    for (const char* dir : {"Library", "Library/Application Support"})
        ASSERT_EQ(::chmod(QFile::encodeName(home.file(dir)).constData(), 0755), 0);
    // Mode 0700 keeps other users from listing the folder, while its open parent still lets them
    // see that it exists. The scan therefore finds the target but cannot tell whether it is empty,
    // and must not show it as an empty leftover.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    const Target locked = leftover("Library/Application Support/com.locked.app", "com.locked.app", Target::SupportType);

    // The node lives and is counted inside the closure; only a number comes back.
    const int shown = runAsNobody([&] {
        KwTreeNode node;
        FastCleanScanFile scanner(services.scanner());
        scanner.scanApplicationTargets({locked}, &node);
        return int(node.detailChildren().size());
    });

    EXPECT_EQ(shown, 0);
}

// The larger group comes first, and equal sizes fall back to the title, ignoring case and reading
// digits as numbers. Both item groups have 5 bytes, so 9 comes before 10. A comparison by
// character codes would put "Item 10" first, since a capital letter sorts before a small one.
TEST_F(ApplicationJunkTreeTest, GroupsSortBySizeThenByTitleAsAFileBrowserDoes)
{
    const char* owners[] = {"Item 10", "item 9", "Big"};
    for (const char* owner : owners)
        home.writeFile(QStringLiteral("Library/Caches/%1/f").arg(owner), QByteArray(QString::fromUtf8(owner) == "Big" ? 50 : 5, 'x'));
    ApplicationJunkTargets targets;
    for (const char* owner : owners)
        targets.append(target("Library/Caches/" + QString::fromUtf8(owner), owner));

    scan(targets);

    EXPECT_EQ(titles(category), QStringList({"Big", "item 9", "Item 10"}));
}

TEST_F(ApplicationJunkTreeTest, AStopBetweenTargetsKeepsWhatWasDoneSortedAndResetsTheModes)
{
    // Two file targets (no walk, no report), then a leftover folder whose one file stops the scan.
    home.writeFile("Library/Caches/com.a.x", QByteArray(10, 'a'));
    home.writeFile("Library/Caches/com.b.x", QByteArray(100, 'b'));
    home.writeFile("Library/Application Support/com.gone.longer/f", "g");
    // Targets are taken by path length, and below the home this path has 52 characters against 43
    // for the leftover. The longer name is therefore what guarantees that the stop comes before
    // this target.
    home.writeFile("Library/Application Support/com.never.reached.folder/f", "n");
    scanner.stopAfterReports = 1; // the leftover's one file

    scan({target("Library/Caches/com.a.x", "com.a.x"), target("Library/Caches/com.b.x", "com.b.x"),
          leftover("Library/Application Support/com.gone.longer", "com.gone.longer", Target::SupportType),
          target("Library/Application Support/com.never.reached.folder", "com.never.reached.folder")});

    // Sorted by size (the leftover's file takes a whole block); the last target was never reached.
    EXPECT_EQ(titles(category), QStringList({sectionTitle, "com.b.x", "com.a.x"}));
    // The stop arrives inside a leftover, while its special measuring is in use, so the modes have
    // to be reset on this early way out as well.
    EXPECT_FALSE(scanner.scanningApplicationTargets());
    EXPECT_FALSE(scanner.measuringAllocatedSize());
}

TEST_F(ApplicationJunkTreeTest, ATargetInsideAnotherShowsOnlyWhatTheOuterWalkPassedBy)
{
    // A support folder and cache folders inside it are targets of their own: each file shows once,
    // under the walk that met it first (the outer folder's, shortest first), and an inner target
    // below a folder the outer walk passes by (an excluded name) is walked on its own. A folder whose
    // name only begins like the outer one is no part of it.
    home.writeFile("Library/Application Support/Tool/Cache/blob", QByteArray(100, 'b'));
    home.writeFile("Library/Application Support/Tool/CloudKit/Cache/keep", QByteArray(7, 'k'));
    home.writeFile("Library/Application Support/Toolbox/Cache/other", QByteArray(30, 'o'));

    // The outer folder is listed after both inner ones on purpose: the result must follow from the
    // scan's own ordering and not from the order in which the caller names the targets.
    const quint64 total = scan({target("Library/Application Support/Tool/CloudKit/Cache", "Tool"),
                                target("Library/Application Support/Tool/Cache", "Tool"),
                                target("Library/Application Support/Tool", "Tool"),
                                target("Library/Application Support/Toolbox/Cache", "Toolbox")});

    // 100 + 7 + 30 = 137. Counting the blob for the outer and the inner folder would give 237.
    EXPECT_EQ(total, 137u);
    const KwTreeNode* tool = childTitled(category, "Tool");
    ASSERT_NE(tool, nullptr);
    // The second entry is the folder below "CloudKit". The other "Cache" has no node, because the
    // outer walk had already taken its only file.
    ASSERT_EQ(titles(*tool), QStringList({"Tool", "Cache"}));
    EXPECT_EQ(tool->detailChildren()[0]->nodeSize(), 100);
    EXPECT_EQ(tool->detailChildren()[1]->path(), home.file("Library/Application Support/Tool/CloudKit/Cache"));
    EXPECT_EQ(tool->detailChildren()[1]->nodeSize(), 7);
    // The category's list of paths is checked as well as the nodes, since a duplicate there would
    // not show in the titles.
    EXPECT_EQ(category.children().count(home.file("Library/Application Support/Tool/Cache/blob")), 1);
    const KwTreeNode* toolbox = childTitled(category, "Toolbox");
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(toolbox->nodeSize(), 30);
}

TEST_F(ApplicationJunkTreeTest, ChatApplicationDataIsLeftToItsOwnCategory)
{
    // A cache folder inside a chat application's data, and a folder holding such data: neither
    // shows the chat application's files here, so no file is counted in two categories.
    home.writeFile("Library/Application Support/Telegram Desktop/Cache/blob", QByteArray(400, 't'));
    home.writeFile("Library/Caches/com.example.holder/keep", QByteArray(7, 'k'));
    ApplicationJunkTargets targets = {
        target("Library/Application Support/Telegram Desktop/Cache", "Telegram Desktop"),
        target("Library/Caches/com.example.holder", "com.example.holder"),
    };
    // A chat folder listed inside another target folder is passed over by the walk.
    home.writeFile("Library/Containers/net.whatsapp.WhatsApp/Data/Library/Caches/chat", QByteArray(99, 'w'));
    // The owner says nothing about a chat application, so only the path can lead to this target
    // being left out.
    targets.append(target("Library/Containers/net.whatsapp.WhatsApp/Data/Library", "outer.example.owner"));

    const quint64 total = scan(targets);

    EXPECT_EQ(titles(category), QStringList({"com.example.holder"}));
    // Only the 7 bytes of the ordinary holder remain; the 400 and 99 bytes of chat data are
    // missing from the total.
    EXPECT_EQ(total, 7u);
    // Chat files must not linger in the flat list of paths either, even when no node shows them.
    for (const QString& path : category.children())
        EXPECT_FALSE(path.contains("Telegram Desktop/Cache") || path.contains("net.whatsapp")) << path.toStdString();
}

} // namespace
