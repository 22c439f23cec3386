/*
 * Checks removal, attribute changes and status queries on real files, above all what has to stay
 * untouched: link targets, other mounts, locked files and entries replaced since they were listed.
 * The fixture gives each test a home folder and a LinuxFileOperations, and it remembers locked
 * files so that they can be unlocked at the end. Refusals are told apart by the error's domain and
 * code, mostly POSIX codes. The tests count on root rights for the immutable flag and for acting
 * as another user; those that mount something skip themselves where mounting is refused.
 */
#include "Platform/EntryRemoval.h"
#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"

#include "support/QtPrinters.h"
#include "support/TempHome.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link answers with its own mode and not its target's. The mask drops the file
// type and keeps the permission bits with setuid, setgid and sticky, so 0100644 becomes 0644.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}


// The target need not exist, which the tests use for dangling links. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void makeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

class FileOperationsTest : public ::testing::Test
{
protected:
    // An immutable file cannot be deleted even by root. The flags are cleared here because
    // TearDown runs before the fixture's members are destroyed, among them the home folder that
    // holds the files.
    void TearDown() override
    {
        for (const QString& path : std::as_const(locked))
            setImmutable(path, false);
    }

    void lock(const QString& path)
    {
        ASSERT_TRUE(setImmutable(path, true)) << "chattr +i must work on the test file system";
        // Recorded as soon as the flag is set, so that TearDown clears it even if the test stops
        // halfway.
        locked.append(path);
    }

    TempHome home;
    LinuxFileOperations files;
    QStringList locked;
};

TEST_F(FileOperationsTest, RemovesATreeWithoutFollowingLinks)
{
    const QString keep = home.writeFile("outside/keep.txt", "kept");
    home.writeFile("tree/a/b/c/file.txt", "x");
    home.writeFile("tree/.hidden", "x");
    makeLink(home.file("outside"), home.file("tree/a/linkToOutside"));
    // A dangling link must be removed like any other entry: left behind, it would keep tree from
    // being empty. A check that follows links would take it for missing.
    makeLink(home.file("nowhere"), home.file("tree/dangling"));

    Error error;
    EXPECT_TRUE(EntryRemoval::removeItem(files, home.file("tree"), &error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(exists(home.file("tree")));
    EXPECT_TRUE(QFile::exists(keep));

    // A link given as the entry itself is removed as a link.
    makeLink(home.file("outside"), home.file("link"));
    EXPECT_TRUE(EntryRemoval::removeItem(files, home.file("link"), nullptr));
    EXPECT_FALSE(exists(home.file("link")));
    EXPECT_TRUE(QFile::exists(keep));
}

TEST_F(FileOperationsTest, RefusesAPathWhoseFolderIsALink)
{
    const QString target = home.writeFile("real/victim.txt", "x");
    makeLink(home.file("real"), home.file("swapped"));

    Error error;
    // The link is a folder on the way to the entry, not the entry itself. The removal is refused
    // with ELOOP even though victim.txt could be reached through it.
    EXPECT_FALSE(EntryRemoval::removeItem(files, home.file("swapped/victim.txt"), &error));
    EXPECT_TRUE(error.is(Error::PosixDomain, ELOOP)) << error.code();
    EXPECT_TRUE(QFile::exists(target));

    // Nor is anything else done through it.
    ::chmod(QFile::encodeName(target).constData(), 0444);
    SavedAttributes saved;
    // 0444 lacks the owner's write bit, so a change made through the link would show up as 0644 in
    // the mode check below.
    EXPECT_FALSE(files.widenOwnerPermissions(home.file("swapped/victim.txt"), &saved));
    EXPECT_FALSE(EntryRemoval::removeEmptyFolder(files, home.file("swapped/empty"), &error));
    EXPECT_EQ(modeOf(target), mode_t(0444));
}

TEST_F(FileOperationsTest, RemovesWhatItCanAndReportsAPermissionRefusal)
{
    home.writeFile("tree/free.txt", "x");
    const QString stuck = home.writeFile("tree/sub/stuck.txt", "x");
    lock(stuck);

    Error error;
    // The immutable flag refuses the deletion with EPERM even to root. The walk still has to go on
    // to free.txt, whatever the order in which the folder lists its entries.
    EXPECT_FALSE(EntryRemoval::removeItem(files, home.file("tree"), &error));
    EXPECT_FALSE(exists(home.file("tree/free.txt")));
    EXPECT_TRUE(exists(stuck));
    // As the file manager reports it: write not permitted, with the system's error underneath.
    EXPECT_TRUE(error.is(Error::CocoaDomain, 513));
    ASSERT_NE(error.underlyingError(), nullptr);
    EXPECT_TRUE(error.underlyingError()->is(Error::PosixDomain, EPERM));
    // The path is that of the file that refused, not of sub or tree, which could not go merely
    // because they were not empty.
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), stuck);
    EXPECT_TRUE(FileOperations::isPermissionError(error));
}

TEST_F(FileOperationsTest, DoesNotEnterAnotherFileSystem)
{
    const QString mountPoint = home.makeDir("tree/mounted");
    if (::mount("none", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "no tmpfs mount possible here";
    // Written after the mount, so the file lives in the tmpfs and not in the folder underneath.
    QFile file(mountPoint + "/other-fs.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    Error error;
    EXPECT_FALSE(EntryRemoval::removeItem(files, home.file("tree"), &error));
    EXPECT_TRUE(error.is(Error::PosixDomain, EXDEV));
    EXPECT_TRUE(QFile::exists(mountPoint + "/other-fs.txt"));
    ::umount(QFile::encodeName(mountPoint).constData());
}

TEST_F(FileOperationsTest, StopsAtABindMountAsAtAnyOtherMount)
{
    // A folder of the same file system bound inside the tree, and a tree that is itself bound:
    // the device is the same, the mount is not.
    const QString source = home.writeFile("source/kept.txt", "kept");
    home.writeFile("tree/free.txt", "x");
    const QString inside = home.makeDir("tree/inside");
    const QString whole = home.makeDir("whole");
    for (const QString& mountPoint : {inside, whole}) {
        if (::mount(QFile::encodeName(home.file("source")).constData(), QFile::encodeName(mountPoint).constData(),
                    nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "no bind mount possible here";
    }

    Error error;
    EXPECT_FALSE(EntryRemoval::removeItem(files, home.file("tree"), &error));
    EXPECT_TRUE(error.is(Error::PosixDomain, EXDEV));
    // The mount holds back only itself and the folders above it; the file beside it is gone.
    EXPECT_FALSE(exists(home.file("tree/free.txt")));
    EXPECT_FALSE(EntryRemoval::removeItem(files, whole, &error));
    EXPECT_TRUE(error.is(Error::PosixDomain, EXDEV));
    for (const QString& mountPoint : {inside, whole})
        ::umount(QFile::encodeName(mountPoint).constData());
    // Both mounts showed the folder of this file, so a deletion through either of them would have
    // hit it.
    EXPECT_TRUE(QFile::exists(source));
}

// Removes entries of the folder at path together and answers, per entry in order, "removed" or the
// POSIX code of its error; an entry reported twice or never shows as "?".
QStringList removeTogether(FileOperations& files, const QString& path,
                           const std::vector<FileOperations::EntryToRemove>& entries)
{
    OpenFolder folder;
    if (!files.openFolder(QFile::encodeName(path), &folder, nullptr))
        return {"no folder"};
    QStringList results(qsizetype(entries.size()), QStringLiteral("?"));
    std::vector<int> reports(entries.size(), 0);
    EntryRemoval::removeEntries(files, folder, entries, ProtectedFolders(), [&](size_t index, bool removed, const Error& error) {
        if (++reports[index] == 1)
            results[qsizetype(index)] = removed ? QStringLiteral("removed") : QString::number(error.code());
        else
            results[qsizetype(index)] = QStringLiteral("?");
    });
    return results;
}

// Adds the step that comes before a removal: noting an entry's name and identity, so that the
// removal can tell whether the name still stands for the same entry. The identity is that of the
// moment of the call, so tests list first and change the folder afterwards.
class RemoveTogetherTest : public FileOperationsTest
{
protected:
    // The entry name of folder as a listing records it now.
    FileOperations::EntryToRemove listed(const QString& folder, const QByteArray& name, bool onlyIfEmpty = false)
    {
        ItemStatus status;
        EXPECT_TRUE(files.itemStatus(folder + '/' + QFile::decodeName(name), &status, nullptr)) << name.constData();
        return {name, status.identity(), onlyIfEmpty};
    }
};

TEST_F(RemoveTogetherTest, EachEntryGoesOnlyWhileItIsTheEntryListed)
{
    // More entries than go one look at a time: the folder's listing confirms them.
    const QString folder = home.makeDir("batch");
    for (const char* name : {"a", "b", "c", "replaced", "gone", "not-a-folder"})
        home.writeFile(QStringLiteral("batch/") + QLatin1String(name), "x");
    home.makeDir("batch/emptied");
    home.writeFile("batch/refilled/.keep", "x");
    // Leaves refilled as an empty folder at the time it is listed; a new file is put into it only
    // afterwards.
    QFile::remove(home.file("batch/refilled/.keep"));
    home.writeFile("batch/tree/deep/file", "x");
    const QString kept = home.writeFile("outside/kept.txt", "kept");
    makeLink(home.file("outside"), home.file("batch/link"));
    home.writeFile("batch/unlisted", "x");

    std::vector<FileOperations::EntryToRemove> entries;
    for (const char* name : {"a", "b", "replaced", "gone", "tree", "link"})
        entries.push_back(listed(folder, name));
    entries.push_back(listed(folder, "emptied", true));
    entries.push_back(listed(folder, "refilled", true));
    entries.push_back(listed(folder, "not-a-folder", true));
    entries.push_back({"unlisted", ItemIdentity(), false}); // no identity: whatever is there
    entries.push_back(listed(folder, "c"));

    // What happened since the listing.
    QFile::remove(home.file("batch/gone"));
    // The new file is written while the old one still exists, so the two cannot share a file
    // number. Written after the removal, it might be given the number just freed and look like the
    // entry listed.
    TempHome::writeFileAt(folder + "/replaced.new", "written since");
    ASSERT_TRUE(QFile::remove(folder + "/replaced"));
    ASSERT_TRUE(QFile::rename(folder + "/replaced.new", folder + "/replaced"));
    TempHome::writeFileAt(folder + "/refilled/written-since", "keep me");

    // The answers follow the order of entries. The name replaced now stands for another file
    // (ESTALE), gone is missing (ENOENT), refilled has content again (ENOTEMPTY), and not-a-folder
    // was to go only as an empty folder (ENOTDIR). A refusal does not stop the rest: c, the last
    // entry, is still removed.
    EXPECT_EQ(removeTogether(files, folder, entries),
              (QStringList{"removed", "removed", QString::number(ESTALE), QString::number(ENOENT), "removed", "removed",
                           "removed", QString::number(ENOTEMPTY), QString::number(ENOTDIR), "removed", "removed"}));
    // Hidden and System bring dot files and broken links into the listing, so that no leftover
    // goes unnoticed.
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left.sort();
    EXPECT_EQ(left, (QStringList{"not-a-folder", "refilled", "replaced"}));
    EXPECT_EQ(TempHome::readFileAt(folder + "/replaced"), "written since");
    EXPECT_TRUE(QFile::exists(folder + "/refilled/written-since"));
    EXPECT_EQ(TempHome::readFileAt(kept), "kept");
}

TEST_F(RemoveTogetherTest, AFileMountedOverAListedEntryStaysWithTheEntryUnderIt)
{
    // The listing still shows the file number of the entry under the mount, as listed: the entry is
    // looked at itself, and what is there now is not the entry listed.
    const QString folder = home.makeDir("batch");
    for (const char* name : {"a", "b", "c", "d"})
        home.writeFile(QStringLiteral("batch/") + QLatin1String(name), "x");
    const QString source = home.writeFile("source.txt", "mounted");
    std::vector<FileOperations::EntryToRemove> entries;
    for (const char* name : {"a", "b", "c", "d"})
        entries.push_back(listed(folder, name));
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(folder + "/b").constData(), nullptr, MS_BIND,
                nullptr)
        != 0)
        GTEST_SKIP() << "no bind mount possible here";

    // The results are kept and compared only after the unmount. The file b is read twice: with the
    // mount in place it shows the content of source, afterwards the "x" of the entry underneath,
    // so neither of the two was removed.
    const QStringList results = removeTogether(files, folder, entries);
    EXPECT_EQ(TempHome::readFileAt(folder + "/b"), "mounted");
    ::umount(QFile::encodeName(folder + "/b").constData());
    EXPECT_EQ(results, (QStringList{"removed", QString::number(ESTALE), "removed", "removed"}));
    EXPECT_EQ(TempHome::readFileAt(folder + "/b"), "x");
    EXPECT_EQ(TempHome::readFileAt(source), "mounted");
}

TEST_F(FileOperationsTest, StatusTellsAbsenceFromRefusal)
{
    Error missing;
    EXPECT_FALSE(files.itemStatus(home.file("missing"), nullptr, &missing));
    EXPECT_TRUE(FileOperations::isNoSuchItem(missing));

    const QString file = home.writeFile("file.txt", "x");
    Error underFile;
    // For a path below a regular file the system answers ENOTDIR and not ENOENT; that has to count
    // as absence too.
    EXPECT_FALSE(files.itemStatus(file + "/below", nullptr, &underFile));
    EXPECT_TRUE(FileOperations::isNoSuchItem(underFile));

    // An entry in a folder the user may not search exists all the same.
    home.writeFile("closed/inside.txt", "x");
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    ::chmod(QFile::encodeName(home.file("closed")).constData(), 0700);
    const QString inside = home.file("closed/inside.txt");
    // Home is opened to 0755 so that the refusal comes from closed, whose mode 0700 shuts out
    // other users. The number tells what went wrong: 1 the file was found, 2 the refusal was taken
    // for absence, 3 some other error came back.
    const int answer = runAsNobody([&] {
        Error error;
        if (files.itemStatus(inside, nullptr, &error))
            return 1;
        if (FileOperations::isNoSuchItem(error))
            return 2;
        return error.is(Error::PosixDomain, EACCES) ? 0 : 3;
    });
    EXPECT_EQ(answer, 0);
}

TEST_F(FileOperationsTest, WidensOnlyTheOwnerBitsAndRestoresThem)
{
    const QString folder = home.makeDir("folder");
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    SavedAttributes saved;
    ASSERT_TRUE(files.widenOwnerPermissions(folder, &saved));
    // Only the owner's write bit was missing: 0555 with 0200 added is 0755, while group and others
    // keep what they had.
    EXPECT_EQ(modeOf(folder), mode_t(0755));
    files.restoreAttributes(folder, saved);
    EXPECT_EQ(modeOf(folder), mode_t(0555));

    const QString file = home.writeFile("file.txt", "x");
    ::chmod(QFile::encodeName(file).constData(), 0444);
    SavedAttributes fileSaved;
    ASSERT_TRUE(files.widenOwnerPermissions(file, &fileSaved));
    // 0444 becomes 0644: the file gains the write bit but no execute bit.
    EXPECT_EQ(modeOf(file), mode_t(0644));

    // Nothing to add: nothing changes.
    SavedAttributes none;
    // The file is at 0644 already. The answer is false and modeChanged stays unset, so the caller
    // can see that there is no mode to put back.
    EXPECT_FALSE(files.widenOwnerPermissions(file, &none));
    EXPECT_FALSE(none.modeChanged);
}

TEST_F(FileOperationsTest, NeverChangesAnythingThroughALink)
{
    const QString target = home.writeFile("target.txt", "x");
    ::chmod(QFile::encodeName(target).constData(), 0444);
    // Locked after the chmod, since an immutable file refuses a change of mode. Being both
    // read-only and immutable, the target gives each of the two calls below something to change if
    // it followed the link.
    lock(target);
    makeLink(target, home.file("link"));

    SavedAttributes saved;
    EXPECT_FALSE(files.widenOwnerPermissions(home.file("link"), &saved));
    EXPECT_FALSE(files.clearLockFlags(home.file("link"), &saved));
    EXPECT_EQ(modeOf(target), mode_t(0444));
    EXPECT_TRUE(isImmutable(target));
}

TEST_F(FileOperationsTest, ClearsAndRestoresTheLockFlags)
{
    const QString file = home.writeFile("locked.txt", "x");
    lock(file);

    SavedAttributes saved;
    ASSERT_TRUE(files.clearLockFlags(file, &saved));
    EXPECT_FALSE(isImmutable(file));
    // Puts the flag back from what clearLockFlags noted in saved. The file is still listed in
    // locked, so TearDown clears it once more.
    files.restoreAttributes(file, saved);
    EXPECT_TRUE(isImmutable(file));
}

TEST_F(FileOperationsTest, IsDeletableFollowsTheFolderRights)
{
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    const QString sticky = home.makeDir("sticky");
    ::chmod(QFile::encodeName(sticky).constData(), 01777);
    const QString rootsFile = home.writeFile("sticky/roots.txt", "x");
    const QString ownFile = home.writeFile("sticky/own.txt", "x");
    // In a sticky folder an entry can be deleted only by its owner, the folder's owner or root.
    // The change of owner makes this file deletable for nobody, while roots.txt beside it is not.
    ASSERT_TRUE(chownToNobody(ownFile));
    const QString closedFile = home.writeFile("closed/file.txt", "x"); // folder 0755, owned by root
    makeLink(sticky, home.file("stickyLink"));

    // Each wrong answer sets a bit of its own, so one number shows them all: 5 would mean that
    // both roots.txt (1) and closed/file.txt (4) were called deletable.
    const int answer = runAsNobody([&] {
        int wrong = 0;
        if (files.isDeletableFile(rootsFile))
            wrong |= 1; // sticky folder, someone else's entry
        if (!files.isDeletableFile(ownFile))
            wrong |= 2;
        if (files.isDeletableFile(closedFile))
            wrong |= 4; // no write right on the folder
        if (files.isDeletableFile(home.file("sticky/missing")))
            wrong |= 8;
        // The same file counts as deletable by its real path above, so a refusal here can come
        // only from the link.
        if (files.isDeletableFile(home.file("stickyLink/own.txt")))
            wrong |= 16; // a linked folder is not walked through, not even to look
        return wrong;
    });
    EXPECT_EQ(answer, 0);
}

} // namespace
