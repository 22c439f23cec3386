// The large-file finder on a Mac-shaped disk, as the user "demo": the whole disk scanned without a
// system path ever selected, the removal of checked items through the guarded deleter, and a home
// scan whose select-all and deletion leave the home's Library whole.

#include "Platform/PlatformFolders.h"
#include "Program/ProgramServices.h"
#include "Door/GetAuthorization.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/LagFiles/Tool/Progress.h"
#include "support/FakeAlertPresenter.h"
#include "support/TestPlatform.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool entryExists(const char* path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

// Scans path on this thread, as the page's worker does, and publishes what it found.
void scan(Controller& controller, const QString& path)
{
    Progress pause;
    const std::atomic<bool> stop{false};
    controller.newScan(path)->run(stop, pause);
    controller.tree()->publish();
}

// Removes what is checked as the page does: the deletion list, its removal through the deleter, and
// each outcome applied to the tree.
Controller::DeletionResult deleteChecked(Controller& controller)
{
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(controller.rootNodeArr());
    std::atomic<bool> stop{false};
    const Controller::DeletionResult result = Controller::removeSelectFiles(
        Controller::listedItemsOf(nodes), controller.services(), stop,
        {nullptr, [&](size_t i, RemovalOutcome outcome, const QString& note, const std::shared_ptr<FileNodeTree>& left) {
             controller.applyRemovalOutcome(nodes[i], outcome, left, note);
         }});
    controller.endRemoval();
    controller.tree()->publish();
    return result;
}

FileNodePtr topNamed(const Controller& controller, const QString& name)
{
    for (const FileNodePtr& node : controller.rootNodeArr())
        if (node->name() == name)
            return node;
    return nullptr;
}

} // namespace

TEST(LargeFiles, TheWholeDiskShowsItsSystemFoldersWithoutBoxesAndSelectAllTakesNone)
{
    PlatformFolders::setResourcesDirectory(QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources"));
    ProgramServices program;
    Controller controller(Controller::Services::from(program.services()));
    scan(controller, QStringLiteral("/"));
    QStringList system;
    for (const FileNodePtr& node : controller.rootNodeArr()) {
        EXPECT_FALSE(node->path().startsWith(QStringLiteral("//"))) << node->path().toStdString();
        if (node->isSystemFile())
            system << node->path();
    }
    for (const char* path : {"/Users", "/Library", "/System", "/private", "/usr", "/etc"})
        EXPECT_TRUE(system.contains(QString::fromUtf8(path))) << path;

    controller.selectAllFileNode(true);
    for (const FileNodePtr& node : controller.rootNodeArr())
        EXPECT_EQ(node->state(), node->isSystemFile() ? 0 : 1) << node->path().toStdString();
    for (const FileNodePtr& node : Controller::deleteFilesWithDic(controller.rootNodeArr()))
        EXPECT_FALSE(node->isSystemFile()) << node->path().toStdString();
    controller.selectAllFileNode(false);
    PlatformFolders::setResourcesDirectory(QString());
}

TEST(LargeFiles, CheckedItemsGoThroughTheDeleterAndAFolderOfRootsStaysMarked)
{
    FakeAlertPresenter alerts;
    ProgramServices program(platformWith({.alerts = &alerts}));
    Controller controller(Controller::Services::from(program.services()));
    scan(controller, QStringLiteral("/Users/demo/Large"));
    QStringList rows;
    for (const FileNodePtr& node : controller.rootNodeArr())
        rows << QStringLiteral("%1 %2").arg(node->name()).arg(node->shownSize());
    EXPECT_EQ(rows, (QStringList{"film.mkv 2147483648", "old 629145600", "locked 314572800"}));

    controller.selectAllFileNode(true);
    const Controller::DeletionResult result = deleteChecked(controller);

    EXPECT_EQ(result.removed, 2u);
    EXPECT_EQ(result.kept, 1u);
    EXPECT_FALSE(entryExists("/Users/demo/Large/film.mkv"));
    EXPECT_FALSE(entryExists("/Users/demo/Large/old"));
    EXPECT_TRUE(entryExists("/Users/demo/Large/locked/disk.img"));
    ASSERT_EQ(controller.rootNodeArr().size(), 1u);
    const FileNodePtr locked = controller.rootNodeArr()[0];
    EXPECT_EQ(locked->path(), QStringLiteral("/Users/demo/Large/locked"));
    EXPECT_EQ(locked->state(), 0);
    EXPECT_EQ(locked->removalNote(), QStringLiteral("无法删除"));
}

TEST(LargeFiles, AHomeScanSelectAllAndDeleteLeavesTheLibraryWhole)
{
    PlatformFolders::setResourcesDirectory(QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources"));
    FakeAlertPresenter alerts;
    ProgramServices program(platformWith({.alerts = &alerts}));
    Controller controller(Controller::Services::from(program.services()));
    scan(controller, QStringLiteral("/Users/demo"));
    const FileNodePtr library = topNamed(controller, QStringLiteral("Library"));
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isSystemFile());
    const FileNodePtr large = topNamed(controller, QStringLiteral("Large"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->shownSize(), 3091202048u);

    controller.selectAllFileNode(true);
    EXPECT_EQ(library->state(), 0);
    const Controller::DeletionResult result = deleteChecked(controller);
    EXPECT_GT(result.removed, 0u);

    // The Library and everything in it stay; the other checked folders go, and the one of them that
    // holds root's folder loses everything else.
    for (const char* path : {"/Users/demo/Library/Preferences/com.lumenworks.notes.plist",
                             "/Users/demo/Library/Caches/io.quillpad.mac/Cache.db",
                             "/Users/demo/Library/Containers/com.orbitsoft.player/Data/Library/Logs/player.log",
                             "/Users/demo/Library/Application Support/Tallyho/Locked/root.db",
                             "/Users/demo/Library/Logs/com.pixelmint.editor"})
        EXPECT_TRUE(entryExists(path)) << path;
    for (const char* path : {"/Users/demo/Desktop", "/Users/demo/.Trash", "/Users/demo/Large/film.mkv",
                             "/Users/demo/Large/old"})
        EXPECT_FALSE(entryExists(path)) << path;
    EXPECT_TRUE(entryExists("/Users/demo/Large/locked/disk.img"));
    EXPECT_TRUE(entryExists("/System/Library"));

    // What is left of it is what it shows, and it says it was not removed entirely.
    ASSERT_EQ(topNamed(controller, QStringLiteral("Large")), large);
    EXPECT_EQ(large->shownSize(), 314572800u);
    EXPECT_EQ(large->removalNote(), QStringLiteral("未能完全删除"));
    ASSERT_EQ(large->children().size(), 1u);
    EXPECT_EQ(large->children()[0]->path(), QStringLiteral("/Users/demo/Large/locked"));
    EXPECT_EQ(library->removalNote(), QString());
    PlatformFolders::setResourcesDirectory(QString());
}
