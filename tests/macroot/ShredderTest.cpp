// The shredder on the Mac-shaped disk, as the user "demo": which chosen paths its list takes, and a
// run over the erase list of the ticked rows with the end the page shows.

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/PathFileSystem.h"
#include "Platform/ScanFileSystem.h"
#include "Program/ProgramServices.h"
#include "Door/RemovalDoor.h"
#include "RightView/FileErase/Rules/ShredAddRules.h"
#include "RightView/FileErase/Rules/ShredRunEnd.h"
#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"
#include "RightView/FileErase/Tool/ShredList.h"
#include "support/SystemBackends.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString home = QStringLiteral("/Users/demo");

// Uses lstat, so a link counts as present even when its target is gone. Any failure of the call
// counts as absent.
bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(Shredder, TheHomeFolderAndTheMacsRootsAreNeverTakenHoweverSpelled)
{
    // Each spelling comes down to the home, the disk's root or a top folder:
    // "/Users/demo/Shred/.." is the home and "/System/Library/.." is /System. Comparing the raw
    // text with home would miss these.
    for (const char* spelled : {"/", "//", "/Users/demo/", "/Users/demo/Shred/..", "/Users//demo/.", "/Users",
                                "//Applications/", "/Library/.", "/System/Library/..", "/Volumes"}) {
        SCOPED_TRACE(spelled);
        // Each path is judged alone by fresh rules, so one spelling cannot affect the result of
        // the next.
        const ShredAddRules::Outcome outcome = ShredAddRules(systemScanFiles(), systemPathFileSystem()).judge({QString::fromLatin1(spelled)}, {}, home);
        EXPECT_TRUE(outcome.endedAtRoot);
        EXPECT_TRUE(outcome.additions.isEmpty());
    }
    // Items below the refused folders are still taken: an application inside /Applications and a
    // file inside a mounted volume.
    const ShredAddRules::Outcome outcome = ShredAddRules(systemScanFiles(), systemPathFileSystem()).judge(
        {"/Users/demo/Shred/Papers/", "/Volumes/Backup/old-draft.txt", "/Applications/Lumen Notes.app"}, {}, home);
    EXPECT_FALSE(outcome.refusedForNtfs);
    EXPECT_FALSE(outcome.endedAtRoot);
    ASSERT_EQ(outcome.additions.size(), 3);
    // The trailing slash of the chosen path is gone in the addition.
    EXPECT_EQ(outcome.additions.at(0).path, QStringLiteral("/Users/demo/Shred/Papers"));
    EXPECT_TRUE(outcome.additions.at(0).isFolder);
    EXPECT_FALSE(outcome.additions.at(1).isFolder);
}

TEST(Shredder, TheTickedRowsGoWithAllTheyHoldAndAFileThatCannotGoGivesTheFailureView)
{
    const ShredAddRules::Outcome outcome = ShredAddRules(systemScanFiles(), systemPathFileSystem()).judge(
        {"/Users/demo/Shred/Papers", "/Volumes/Backup/old-draft.txt", "/Users/demo/Shred/keep.txt"}, {}, home);
    std::vector<FileObjPtr> rows;
    // Rows keep the order of the paths given to judge, which the indexes below rely on: 0 is
    // Papers, 1 the draft, 2 keep.txt.
    for (const ShredAddRules::Addition& addition : outcome.additions)
        rows.push_back(FileObj::make(addition.path, addition.isFolder, systemFiles()));
    ASSERT_EQ(rows.size(), 3u);
    // The other two rows stay ticked as they were made. This one must be missing from the erase
    // list and still be in the rows at the end.
    rows.at(2)->isSelect = false;

    ProgramServices program;
    RemoveFileAndFolder engine(RemoveFileAndFolder::Services::from(program.services()));
    const std::atomic<bool> stop{false};
    // Turns the ticked rows into single entries, with a folder's contents listed as well as the
    // folder.
    const std::vector<FileObjPtr> eraseList =
        ShredList::eraseListFor(rows, systemFiles(), systemEraseCalls(), program.services().door->protectedFolders());
    const RemoveFileAndFolder::Result end = engine.run(eraseList, stop, {});
    ASSERT_TRUE(end.started);
    // One entry that cannot be erased marks the whole run as failed, though the others went.
    EXPECT_TRUE(end.failed);
    // Papers gives six entries, five inside it and the folder itself, and the draft makes seven.
    // The draft counts as processed although it failed.
    EXPECT_EQ(end.processed.size(), 7u); // tax.pdf, notes.txt, 2019.pdf, Old, app-link, Papers, old-draft.txt

    // Both rows are held here because finish takes them out of the vector; afterwards index 0 is
    // keep.txt.
    const FileObjPtr papers = rows.at(0);
    const FileObjPtr draft = rows.at(1);
    const ShredRunEnd::Outcome shown = ShredRunEnd::finish(rows, end.processed, false, systemFiles());
    EXPECT_TRUE(shown.showFailView);
    EXPECT_EQ(papers->failStr, QStringLiteral("Erased"));
    EXPECT_EQ(draft->failStr, QStringLiteral("Failed"));
    // The failed row leaves the list just as the erased one does, so its outcome can be read only
    // from the pointer kept above.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->url, QStringLiteral("/Users/demo/Shred/keep.txt"));

    EXPECT_FALSE(entryExists("/Users/demo/Shred/Papers"));
    EXPECT_TRUE(entryExists("/Users/demo/Shred/keep.txt"));
    // Erasing Papers along with its app-link must not reach into the installed application.
    EXPECT_TRUE(entryExists("/Applications/Lumen Notes.app/Contents/Info.plist"));
    // The file the user may not remove is left whole, not emptied.
    QFile draftFile(QStringLiteral("/Volumes/Backup/old-draft.txt"));
    ASSERT_TRUE(draftFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(draftFile.readAll(), QByteArray("draft\n"));
}
