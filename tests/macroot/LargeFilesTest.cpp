// The large-file finder on a Mac-shaped disk, as the user "demo": the whole disk scanned without a
// system path ever selected, and the removal of checked items through the guarded deleter.

#include "Platform/PlatformFolders.h"
#include "Public/GetAuthorization.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "support/FakeAlertPresenter.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool entryExists(const char* path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

void scan(Controller& controller, const QString& path)
{
    controller.eumeAllRootFileNodeWithRootPath(path);
    while (controller.eumeRoot()->isRunning())
        usleep(1000);
    controller.tree()->publish();
}

} // namespace

TEST(LargeFiles, TheWholeDiskShowsItsSystemFoldersWithoutBoxesAndSelectAllTakesNone)
{
    PlatformFolders::setResourcesDirectory(QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources"));
    Controller controller;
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
    for (const FileNodePtr& node : Controller::deleteFilesWithDic(controller.rootNodeArr())) {
        EXPECT_FALSE(node->isSystemFile()) << node->path().toStdString();
        EXPECT_FALSE(node->holdsSystemPath()) << node->path().toStdString();
    }
    controller.selectAllFileNode(false);
    PlatformFolders::setResourcesDirectory(QString());
}

TEST(LargeFiles, CheckedItemsGoThroughTheDeleterAndAFolderOfRootsStaysMarked)
{
    FakeAlertPresenter alerts;
    Controller controller;
    scan(controller, QStringLiteral("/Users/demo/Large"));
    QStringList rows;
    for (const FileNodePtr& node : controller.rootNodeArr())
        rows << QStringLiteral("%1 %2").arg(node->name()).arg(node->shownSize());
    EXPECT_EQ(rows, (QStringList{"film.mkv 2147483648", "old 629145600", "locked 314572800"}));

    controller.selectAllFileNode(true);
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(controller.rootNodeArr());
    const std::vector<ListedItem> items = Controller::listedItemsOf(nodes);
    std::atomic<bool> stop{false};
    std::vector<RemovalOutcome> outcomes;
    const Controller::DeletionResult result = Controller::removeSelectFiles(
        items, controller.services().remove, stop, {nullptr, [&](size_t, RemovalOutcome o) { outcomes.push_back(o); }});
    for (size_t i = 0; i < nodes.size(); ++i)
        controller.applyRemovalOutcome(nodes[i], outcomes[i]);
    controller.endRemoval();
    controller.tree()->publish();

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
