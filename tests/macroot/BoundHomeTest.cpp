// The home and its Library met under other names, as the user "demo" in a mount namespace of the
// test's own: ~/Library bound into the Desktop, the home bound at a second path, "/" bound whole.
// Handed over under those names, to the shredder, the large-file deletion and the uninstaller,
// nothing of the Library is erased or removed, and each item says why it stayed.

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/PathFileSystem.h"
#include "Platform/ScanFileSystem.h"
#include "Door/RemovalDoor.h"
#include "Program/ProgramServices.h"
#include "RightView/FileErase/Rules/ShredAddRules.h"
#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"
#include "RightView/FileErase/Tool/ShredList.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/Uninstall/Tool/YvbDeleteExecutor.h"
#include "support/PrivateMounts.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString home = QStringLiteral("/Users/demo");
const QString library = home + QStringLiteral("/Library");
const QString libBind = home + QStringLiteral("/Desktop/LibBind");     // ~/Library bound here
const QString homeAlias = home + QStringLiteral("/Desktop/HomeAlias"); // the home bound here
const QString rootAlias = home + QStringLiteral("/Desktop/RootAlias"); // "/" bound here, with its mounts
const QString holder = home + QStringLiteral("/Desktop/Holder");       // holds a bind of ~/Library

const QString homeFolderReason = QStringLiteral("系统文件夹不能整个删除，可删除其中的项目");
const QString keptInsideReason = QStringLiteral("其中含有个人文件夹或其系统文件夹，已保留");

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Every file below folder, links not followed, with what it holds.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

// The files of before that are gone or hold other bytes in after, one a line.
std::string changesOf(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    std::string changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changes += "gone: " + it.key().toStdString() + "\n";
        else if (after.value(it.key()) != it.value())
            changes += "changed: " + it.key().toStdString() + "\n";
    }
    return changes;
}

// Makes the folder and binds source there.
void bindAt(const QString& source, const QString& target, bool recursive = false)
{
    ASSERT_TRUE(QDir().mkpath(target)) << target.toStdString();
    ASSERT_TRUE(PrivateMounts::bind(source, target, recursive)) << target.toStdString();
}

} // namespace

TEST(BoundHome, NothingOfTheLibraryIsErasedOrRemovedUnderAnotherName)
{
    if (!PrivateMounts::isInside()) {
        PrivateMounts::runThisTestInside();
        return;
    }
    const QMap<QString, QByteArray> before = filesBelow(library);
    ASSERT_GT(before.size(), 5);
    bindAt(QStringLiteral("/"), rootAlias, true);
    bindAt(library, libBind);
    bindAt(home, homeAlias);
    bindAt(library, holder + QStringLiteral("/lib"));
    {
        QFile mine(holder + QStringLiteral("/mine.txt"));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4);
    }
    ASSERT_EQ(filesBelow(libBind).size(), before.size());

    ProgramServices program;
    RemovalDoor& door = *program.services().door;
    const QStringList aliases{libBind, homeAlias, homeAlias + QStringLiteral("/Library"),
                              rootAlias + QStringLiteral("/Users"), rootAlias + QStringLiteral("/Users/demo/Library")};

    // The shredder takes none of them when they are added.
    for (const QString& alias : aliases) {
        SCOPED_TRACE(alias.toStdString());
        const ShredAddRules::Outcome added = ShredAddRules(systemScanFiles(), systemPathFileSystem())
                                                 .judge({alias}, {}, home, door.protectedFolders());
        EXPECT_TRUE(added.endedAtRoot);
        EXPECT_TRUE(added.additions.isEmpty());
    }

    // Listed all the same (as rows added before), nothing of them is erased when the erase runs,
    // and a bind of the Library met inside a folder stays with all it holds.
    std::vector<FileObjPtr> rows;
    for (const QString& path : {libBind, homeAlias + QStringLiteral("/Library"), rootAlias + QStringLiteral("/Users"), holder})
        rows.push_back(FileObj::make(path, true, systemFiles()));
    RemoveFileAndFolder engine(RemoveFileAndFolder::Services::from(program.services()));
    const std::atomic<bool> stop{false};
    const RemoveFileAndFolder::Result erased = engine.run(
        ShredList::eraseListFor(rows, systemFiles(), systemEraseCalls(), door.protectedFolders()), stop, {});
    ASSERT_TRUE(erased.started);
    QStringList done; // in name order: the folder's listing order is the file system's
    for (const FileObjPtr& item : erased.processed)
        done << item->url + QLatin1Char(' ') + item->failStr;
    done.sort();
    // The bind inside Holder is another mount: not listed at all, and Holder keeps it.
    EXPECT_EQ(done.join(QLatin1Char('\n')).toStdString(),
              QStringList({holder + " Fail", holder + "/mine.txt Success", homeAlias + "/Library Fail",
                           libBind + " Fail", rootAlias + "/Users Fail"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(erased.refusal.toStdString(), homeFolderReason.toStdString());
    EXPECT_FALSE(entryExists(holder + QStringLiteral("/mine.txt")));
    EXPECT_EQ(changesOf(before, filesBelow(library)), "");

    // The large-file deletion, the user's confirmation not asked for (all of it lies in the home).
    QStringList notes;
    std::vector<ListedItem> items;
    for (const QString& path : aliases + QStringList{holder}) {
        ListedItem item;
        ASSERT_TRUE(systemFiles().listItem(QFile::encodeName(path), &item, nullptr)) << path.toStdString();
        items.push_back(item);
    }
    std::atomic<bool> stopDeletion{false};
    const Controller::DeletionResult deleted = Controller::removeSelectFiles(
        items, Controller::Services::from(program.services()), stopDeletion,
        {nullptr, [&](size_t, RemovalOutcome outcome, const QString& note, const std::shared_ptr<FileNodeTree>&) {
             notes << (outcome == RemovalOutcome::Failed ? note : QStringLiteral("gone"));
         }});
    EXPECT_EQ(deleted.removed, 0u);
    EXPECT_EQ(notes.join(QLatin1Char('\n')).toStdString(),
              QStringList({homeFolderReason, homeFolderReason, homeFolderReason, homeFolderReason, homeFolderReason,
                           keptInsideReason})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(changesOf(before, filesBelow(library)), "");

    // The uninstaller's removal of a related file and of a bundle holding a bind of the Library.
    bindAt(library, home + QStringLiteral("/Desktop/Left Behind.app/Contents/Resources"));
    YvbDeleteExecutor executor(YvbDeleteExecutorServices::from(program.services()));
    for (const auto& [path, bundle] : {std::pair{homeAlias + QStringLiteral("/Library"), false},
                                       std::pair{home + QStringLiteral("/Desktop/Left Behind.app"), true}}) {
        SCOPED_TRACE(path.toStdString());
        YbAppItem item;
        item.path = path;
        item.isApplicationBundle = bundle;
        ASSERT_TRUE(systemFiles().listItem(QFile::encodeName(path), &item.listed, nullptr));
        const YvbDeleteExecutor::ItemResult result = executor.removeItem(item);
        EXPECT_FALSE(result.deleted);
        EXPECT_FALSE(RemovalDoor::refusalReason(result.error).isEmpty());
    }
    EXPECT_EQ(changesOf(before, filesBelow(library)), "");
}
