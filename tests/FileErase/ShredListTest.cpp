// The erase list built from the ticked rows, and the boundaries of the walk: links and mounts.

#include "EngineHarness.h"
#include "support/DeleterHarness.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"

#include "Platform/OpenFolder.h"
#include "RightView/FileErase/Tool/SecureEraser.h"
#include "RightView/FileErase/Tool/ShredList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The real calls, with folders listed in name order so the list's order is known.
class SortedListingCalls : public LinuxEraseCalls
{
public:
    // The sort compares bytes, so capitals come before small letters. A failed listing is passed
    // on as it is, without sorting.
    bool listFolder(const OpenFolder& folder, QByteArrayList* names) override
    {
        if (!LinuxEraseCalls::listFolder(folder, names))
            return false;
        std::sort(names->begin(), names->end());
        return true;
    }
};

// The slash shows the record's isDir mark and not what is on disk, so a plain file met inside an
// expanded folder reads "b.txt/".
QStringList describe(const std::vector<FileObjPtr>& list)
{
    QStringList out;
    for (const FileObjPtr& item : list)
        out << item->name + (item->isDir ? "/" : "");
    return out;
}

// The set of protected folders is empty here, so a folder missing from the result was left out for
// another reason.
std::vector<FileObjPtr> eraseList(const std::vector<FileObjPtr>& rows)
{
    SortedListingCalls calls;
    return ShredList::eraseListFor(rows, systemFiles(), calls, ProtectedFolders());
}

TEST(ShredList, ContentsComeBeforeTheirFolderAndEveryExpandedRecordIsMarkedAFolder)
{
    TempHome home;
    home.writeFile("A/a.txt", "a");
    home.writeFile("A/B/b.txt", "b");
    const FileObjPtr a = FileObj::make(home.file("A"), true, systemFiles());

    const std::vector<FileObjPtr> list = eraseList({a});

    // Listed in name order, "B" before "a.txt".
    EXPECT_EQ(describe(list), (QStringList{"b.txt/", "B/", "a.txt/", "A/"}));
    // This ends the test when the list is shorter, before the indexes below run past its end.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->url, home.file("A/B/b.txt"));
    // b.txt is a plain file, yet its record says Folder; the size still agrees with the single
    // byte written to it.
    EXPECT_EQ(list[0]->type, "Folder");
    EXPECT_EQ(list[0]->size, 1);
    EXPECT_TRUE(list[0]->listed.identity.isKnown());
    // The last entry is the ticked row's own record and not a copy, so what a run writes on it can
    // be read through the row.
    EXPECT_EQ(list[3], a);
}

TEST(ShredList, OnlyTickedRowsAndBundlesAndLinksAreNotExpanded)
{
    TempHome home;
    home.writeFile("Tool.app/Contents/Info.plist", "<plist/>");
    home.writeFile("Real/inside.txt", "x");
    home.writeFile("Skipped/inside.txt", "x");
    ASSERT_EQ(::symlink("Real", QFile::encodeName(home.file("LinkToReal")).constData()), 0);
    home.writeFile("Holder/keep.txt", "x");
    // A link's relative target is resolved from the folder holding the link, so this one needs the
    // "../" to reach the same Real as LinkToReal does.
    ASSERT_EQ(::symlink("../Real", QFile::encodeName(home.file("Holder/inner-link")).constData()), 0);
    const FileObjPtr skipped = FileObj::make(home.file("Skipped"), true, systemFiles());
    // Records start ticked: the other three rows are listed without setting isSelect.
    skipped->isSelect = false;

    const std::vector<FileObjPtr> list = eraseList({FileObj::make(home.file("Tool.app"), true, systemFiles()),
                                                    FileObj::make(home.file("LinkToReal"), true, systemFiles()), skipped,
                                                    FileObj::make(home.file("Holder"), true, systemFiles())});

    // inside.txt appears nowhere, though two links lead to its folder, and Tool.app stands without
    // its Contents. Holder alone is expanded.
    EXPECT_EQ(describe(list), (QStringList{"Tool.app/", "LinkToReal/", "inner-link/", "keep.txt/", "Holder/"}));
    EXPECT_TRUE(list[2]->isSymbolicLink);
}

TEST(ShredList, AProtectedFolderIsListedAloneWhereverItIsMetAndNothingItHoldsIsListed)
{
    // The protected folders are the home's and those holding it; any folder of that device and file
    // number is one of them, under whatever name (a bind mount) it is met.
    TempHome home;
    home.writeFile("Chosen/mine.txt", "mine");
    home.writeFile("Chosen/Kept/precious.txt", "precious");
    home.writeFile("Whole/inside.txt", "inside");
    ProtectedFolders protectedFolders;
    // One protected folder lies below a ticked row and the other is a ticked row itself, so both
    // the walk and its starting point have to check the identity.
    for (const char* folder : {"Chosen/Kept", "Whole"}) {
        ItemStatus status;
        ASSERT_TRUE(systemFiles().itemStatus(home.file(QString::fromLatin1(folder)), &status, nullptr));
        protectedFolders.add(status.identity());
    }
    SortedListingCalls calls;

    const std::vector<FileObjPtr> list = ShredList::eraseListFor(
        {FileObj::make(home.file("Chosen"), true, systemFiles()),
         FileObj::make(home.file("Whole"), true, systemFiles())},
        systemFiles(), calls, protectedFolders);

    // Each for the door to refuse, none with what it holds.
    EXPECT_EQ(describe(list), (QStringList{"Kept/", "mine.txt/", "Chosen/", "Whole/"}));
}

// A folder mounted inside the ticked folder (a bind mount of a folder outside it).
class MountInside : public ::testing::Test
{
protected:
    // The folder mnt must exist before the mount, which needs a target. A skip here leaves out the
    // test body, but TearDown still runs, hence the mounted flag.
    void SetUp() override
    {
        home.writeFile("Outside/precious.txt", "not ours");
        home.writeFile("Chosen/mine.txt", "mine");
        home.makeDir("Chosen/mnt");
        mountPoint = QFile::encodeName(home.file("Chosen/mnt"));
        // Both folders lie on one file system, and a bind mount keeps the device number, so
        // comparing device numbers would not reveal this boundary.
        if (::mount(QFile::encodeName(home.file("Outside")).constData(), mountPoint.constData(), nullptr, MS_BIND,
                    nullptr)
            != 0)
            GTEST_SKIP() << "no bind mount possible here (needs root with CAP_SYS_ADMIN)";
        mounted = true;
    }
    // The mount has to go before home is destroyed, or a clean-up of the fixture could reach
    // Outside through it. MNT_DETACH takes it off even while something still uses it.
    void TearDown() override
    {
        if (mounted)
            ::umount2(mountPoint.constData(), MNT_DETACH);
    }

    TempHome home;
    QByteArray mountPoint;
    bool mounted = false;
};

// Unlike a protected folder, the mount point is not even listed alone; Chosen follows directly
// after its own file.
TEST_F(MountInside, TheEraseListStopsAtIt)
{
    const std::vector<FileObjPtr> list = eraseList({FileObj::make(home.file("Chosen"), true, systemFiles())});

    EXPECT_EQ(describe(list), (QStringList{"mine.txt/", "Chosen/"}));
}

TEST_F(MountInside, TheOverwriteOfTheFolderLeavesItAndWhatIsMountedThere)
{
    LinuxEraseCalls calls;
    PlainDoor door;
    SecureEraser eraser(
        SecureEraser::Services{&systemFiles(), &calls, [] { return qint64(1); }, door.door.get()});

    // Chosen is given whole, without an erase list, so here the eraser does the walk itself and
    // must stop at the mount on its own.
    const SecureEraser::Result result = eraser.securelyEraseFile(QFile::encodeName(home.file("Chosen")), 1);

    // Chosen cannot be removed while mnt is in it, so the result is not a full erase although
    // mine.txt is gone.
    EXPECT_FALSE(result.erased());
    EXPECT_EQ(TempHome::readFileAt(home.file("Outside/precious.txt")), QByteArray("not ours"));
    EXPECT_FALSE(exists(home.file("Chosen/mine.txt")));
    EXPECT_TRUE(exists(home.file("Chosen")));
}

TEST_F(MountInside, TheEngineErasesTheFolderAroundItButNotIt)
{
    EngineHarness h; // its own fixture folder; the mount is in this test's
    const auto engine = h.makeEngine();
    // No sorted listing is needed: with mnt left out, one file is all that comes before Chosen.
    const std::vector<FileObjPtr> list = ShredList::eraseListFor({FileObj::make(home.file("Chosen"), true, systemFiles())},
                                                                  systemFiles(), systemEraseCalls(), ProtectedFolders());

    const EngineRun run = h.run(engine, list);

    // run.end is dereferenced below, so a run that gave no end must stop the test here.
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.done, (QStringList{"mine.txt Success", "Chosen Fail"}));
    EXPECT_TRUE(run.end->failed);
    EXPECT_EQ(TempHome::readFileAt(home.file("Outside/precious.txt")), QByteArray("not ours"));
}

} // namespace
