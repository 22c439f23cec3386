/*
 * Runs DuplicateDeletion on real files and bundles and checks when a copy may go: it must still be
 * what the scan listed, and another copy with the same bytes must remain. The tests list the
 * copies first, then alter the disk, then ask for the deletion, since the listed state is what the
 * run compares with. Most put a small callback in place of the deleter, to see whether it was
 * reached or to choose its answer; one goes through the real door.
 */
#include "CrcTwin.h"
#include "Door/GetAuthorization.h"
#include "RightView/Duplicate/Tool/DuplicateDeletion.h"
#include "RightView/Duplicate/Tool/FindDuplicateApp.h"
#include "support/DeleterHarness.h"
#include "support/SystemBackends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using Outcome = DuplicateDeletion::Outcome;

class DuplicateDeletionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writing to an existing name truncates that same file instead of replacing it, which is how
    // the tests change a copy in place. The file is closed on return, so a listing made next sees
    // its final size and times.
    QByteArray write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QFile::encodeName(path);
    }

    // Reads the file's status at the moment of the call, so it must be called before the change a
    // test wants noticed.
    DuplicateCopy listed(const QByteArray& path)
    {
        return DuplicateCopy{std::make_shared<fileAttrbItem>(path, systemScanFiles().status(path, false), true), nullptr};
    }

    // A bundle of the test's folder as the search lists it.
    DuplicateCopy bundleCopy(const QString& name)
    {
        auto record = std::make_shared<AppAttrbItem>();
        const QByteArray path = QFile::encodeName(m_dir.filePath(name));
        record->listed = systemScanFiles().status(path, false);
        // Fills the record with the bundle's members as they are now; files added later are
        // missing from it, and that is how a grown bundle can be told.
        EXPECT_TRUE(FindDuplicateApp(systemScanFiles()).getAllFilePathName(path, *record));
        return DuplicateCopy{nullptr, record};
    }

    DuplicateDeletion deletion()
    {
        DuplicateDeletion::Services services;
        services.fileSystem = &systemScanFiles();
        // Really unlinks the file, so later steps of a run see the disk without it, and notes the
        // path before trying.
        services.remove = [this](const ListedItem& item, Error*) {
            removed << item.displayPath();
            return ::unlink(item.path.constData()) == 0 ? RemovalOutcome::Removed : RemovalOutcome::Failed;
        };
        return DuplicateDeletion(services);
    }

    // The bool beside each other copy is true where that copy is itself up for deletion in the
    // same run, and false where it is meant to stay.
    static DuplicateDeletion::Item item(const DuplicateCopy& copy, std::vector<std::pair<DuplicateCopy, bool>> others)
    {
        return {copy, std::move(others)};
    }

    static bool exists(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

    QTemporaryDir m_dir{QDir::currentPath() + "/deletion-XXXXXX"};
    // Paths that reached the callback of deletion(), or another one that adds to it. Empty means
    // the run decided against the removal on its own, before calling the deleter.
    QStringList removed;
};

} // namespace

TEST_F(DuplicateDeletionTest, RemovesACopyWhoseKeeperHoldsTheSameBytes)
{
    const QByteArray a = write("a", "same content");
    const QByteArray b = write("b", "same content");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    DuplicateDeletion run = deletion();
    EXPECT_EQ(run.removeOne(item(copyA, {{copyB, false}})), Outcome::Removed);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
}

TEST_F(DuplicateDeletionTest, KeepsFilesThatChangedOrWouldBeTheLastCopy)
{
    const QByteArray a = write("a", "same content");
    const QByteArray b = write("b", "same content");
    const QByteArray c = write("c", "same content");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    const DuplicateCopy copyC = listed(c);
    DuplicateDeletion run = deletion();

    // The keeper was changed in place after the scan (same size, other bytes, other time).
    write("b", "SAME content");
    // Only demands that the copy stays, without fixing which of the other outcomes is given.
    EXPECT_NE(run.removeOne(item(copyA, {{copyB, false}})), Outcome::Removed);
    // The file to remove changed after the scan.
    write("c", "other bytes!");
    // The new text has 12 bytes, just like "same content", so the size alone cannot give the
    // change away.
    EXPECT_EQ(run.removeOne(item(copyC, {{copyA, false}})), Outcome::Changed);
    // The keeper is gone.
    ::unlink(b.constData());
    // The copy itself is untouched, but with its only keeper gone it counts as the last one.
    EXPECT_EQ(run.removeOne(item(copyA, {{copyB, false}})), Outcome::LastCopy);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(exists(a));
}

TEST_F(DuplicateDeletionTest, AnUnchangedCopyWithOtherBytesIsNeverRemoved)
{
    // Equal in size, first KiB and checksum, and untouched since the scan: only the bytes differ.
    QByteArray photo(2048, Qt::Uninitialized);
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7 + i / 13);
    const QByteArray a = write("photo.jpg", photo);
    // For 2048 bytes the twin differs at offset (1024 + 2040) / 2 = 1532 and within the last eight
    // bytes, 2040 to 2047. All of that lies behind the first KiB, so only a comparison of the
    // whole content can tell the files apart.
    const QByteArray b = write("twin.jpg", CrcTwin::twinOf(photo));
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    DuplicateDeletion run = deletion();
    EXPECT_FALSE(run.sameContent(copyA, copyB));
    // Changed is also the answer when neither file was touched but their bytes turn out to differ.
    EXPECT_EQ(run.removeOne(item(copyB, {{copyA, false}})), Outcome::Changed);
    EXPECT_TRUE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(DuplicateDeletionTest, ABundleThatGainedAFileIsNotRemovedWhole)
{
    write("X.app/Contents/a", "alpha");
    write("Y.app/Contents/a", "alpha");
    const DuplicateCopy x = bundleCopy("X.app");
    const DuplicateCopy y = bundleCopy("Y.app");
    // Written after both bundles were listed, so the record of Y.app does not know this file.
    const QByteArray added = write("Y.app/Contents/added", "the user's own file");

    DuplicateDeletion::Services services;
    services.fileSystem = &systemScanFiles();
    // Bundles are folders, which unlink cannot remove. This callback deletes the whole tree, so a
    // wrong decision would take the added file along and the test would see it.
    services.remove = [this](const ListedItem& item, Error*) {
        removed << item.displayPath();
        return QDir(QFile::decodeName(item.path)).removeRecursively() ? RemovalOutcome::Removed : RemovalOutcome::Failed;
    };
    DuplicateDeletion run(services);
    EXPECT_EQ(run.removeOne(item(y, {{x, false}})), Outcome::Changed);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(exists(added));
    // Nor is it a keeper for the other copy.
    EXPECT_EQ(run.removeOne(item(x, {{y, false}})), Outcome::LastCopy);
    EXPECT_TRUE(exists(QFile::encodeName(m_dir.filePath("X.app"))));
}

TEST_F(DuplicateDeletionTest, ACopyAlreadyGoneIsNeverCountedAsRemoved)
{
    struct Case {
        const char* what;
        bool goneBeforeTheRun;
    };
    // The two cases reach the same result by different ways: in the first the run finds the copy
    // missing, in the second the copy is there until the callback, which deletes it and then
    // reports WasGone.
    for (const Case& c : {Case{"gone before the deletion", true}, Case{"gone when the deleter reaches it", false}}) {
        const QByteArray a = write("a", "same content");
        const QByteArray b = write("b", "same content");
        const DuplicateCopy copyA = listed(a);
        const DuplicateCopy copyB = listed(b);
        if (c.goneBeforeTheRun)
            ::unlink(a.constData());
        DuplicateDeletion::Services services;
        services.fileSystem = &systemScanFiles();
        services.remove = [](const ListedItem& item, Error*) {
            ::unlink(item.path.constData()); // another program was quicker
            return RemovalOutcome::WasGone;
        };
        DuplicateDeletion run(services);
        std::atomic<bool> stop{false};
        const DuplicateDeletion::Result result = run.run({item(copyA, {{copyB, false}})}, stop);
        EXPECT_EQ(result.removed, 0u) << c.what;
        // Pairs of the item's index in the run and its outcome. A copy that vanished by other
        // means is listed as kept with Changed, so the count of removed files covers only what
        // this run removed.
        EXPECT_EQ(result.kept, (std::vector<std::pair<size_t, Outcome>>{{0, Outcome::Changed}})) << c.what;
        EXPECT_TRUE(exists(b)) << c.what;
        ::unlink(b.constData());
    }
}

TEST_F(DuplicateDeletionTest, AllCopiesCheckedLeavesTheLastOne)
{
    const QByteArray a = write("a", "dup");
    const QByteArray b = write("b", "dup");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    DuplicateDeletion run = deletion();
    std::atomic<bool> stop{false};
    std::vector<Outcome> outcomes;
    // Each copy names the other as its possible keeper, and both are marked for deletion. The
    // items are taken in order: a goes while b still exists, then b has no keeper left and stays.
    const DuplicateDeletion::Result result = run.run({item(copyA, {{copyB, true}}), item(copyB, {{copyA, true}})}, stop,
                                                     {[&](size_t, Outcome outcome, const QString&) { outcomes.push_back(outcome); }});
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Removed, Outcome::LastCopy}));
    EXPECT_EQ(result.removed, 1u);
    EXPECT_EQ(result.kept, (std::vector<std::pair<size_t, Outcome>>{{1, Outcome::LastCopy}}));
    EXPECT_TRUE(exists(b));
}

TEST_F(DuplicateDeletionTest, ASecondNameOfTheSameFileIsNoKeeper)
{
    const QByteArray a = write("a", "only data");
    const QByteArray link = QFile::encodeName(m_dir.filePath("a-again"));
    // A hard link: two names for one file, so the bytes always match. It must not count as a
    // second copy, as there is only one set of data behind both names.
    ASSERT_EQ(::link(a.constData(), link.constData()), 0);
    DuplicateDeletion run = deletion();
    EXPECT_EQ(run.removeOne(item(listed(a), {{listed(link), false}})), Outcome::Changed);
    EXPECT_TRUE(exists(a));
}

TEST_F(DuplicateDeletionTest, AReplacedFileIsKept)
{
    const QByteArray a = write("a", "same content");
    const QByteArray b = write("b", "same content");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    ::unlink(a.constData());
    // Content and size still agree with the listing and with the keeper, so a comparison of bytes
    // would let the removal through; only the file's identity or times can show the replacement.
    write("a", "same content"); // same bytes, but another file now
    DuplicateDeletion run = deletion();
    EXPECT_EQ(run.removeOne(item(copyA, {{copyB, false}})), Outcome::Changed);
}

TEST_F(DuplicateDeletionTest, BundlesAreComparedMemberByMember)
{
    write("X.app/Contents/a", "alpha");
    write("X.app/Contents/b", "beta");
    // The members of Y.app are created in the opposite order to those of X.app, so the comparison
    // may not depend on the order in which a folder returns them.
    write("Y.app/Contents/b", "beta");
    write("Y.app/Contents/a", "alpha");
    const DuplicateCopy x = bundleCopy("X.app");
    const DuplicateCopy y = bundleCopy("Y.app");
    DuplicateDeletion run = deletion();
    EXPECT_TRUE(run.sameContent(x, y));
    // None of the recorded members is touched; the extra file alone must make the bundle count as
    // changed.
    write("Y.app/Contents/new", "n");
    EXPECT_FALSE(run.isUnchanged(y));
}

TEST(DuplicateDeletionThroughTheDeleter, RemovesACopyOnlyWhileItIsOnTheMountItWasListedOn)
{
    DeleterHarness harness;
    const std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    const auto listed = [](const QString& path) {
        const QByteArray bytes = QFile::encodeName(path);
        return DuplicateCopy{std::make_shared<fileAttrbItem>(bytes, systemScanFiles().status(bytes, false), true),
                             nullptr};
    };
    const QString kept = harness.home.writeFile("Documents/Copies/kept.txt", "same content");
    const QString removed = harness.home.writeFile("Documents/Copies/removed.txt", "same content");
    const QString keeper = harness.home.writeFile("Documents/keeper.txt", "same content");
    // All three are listed before the mount, and the run is built before it too, so the same
    // records serve for the deletion under the mount and for the one after it.
    const DuplicateCopy keptCopy = listed(kept);
    const DuplicateCopy removedCopy = listed(removed);
    const DuplicateCopy keeperCopy = listed(keeper);
    DuplicateDeletion run(DuplicateDeletion::Services::throughDoor(&systemScanFiles(), deleter.get()));

    // The folder mounted over itself after the scan: the same file numbers, on another mount.
    const QByteArray folder = QFile::encodeName(harness.home.file("Documents/Copies"));
    if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount possible here";
    // Kept in a variable so that the mount can be undone before any expectation is tested.
    const Outcome throughTheMount = run.removeOne({keptCopy, {{keeperCopy, false}}});
    ::umount(folder.constData());
    EXPECT_EQ(throughTheMount, Outcome::Changed);
    EXPECT_TRUE(QFileInfo::exists(kept));

    // The counterpart: a file from the same folder, listed at the same time, goes once the mount
    // is undone. That leaves the mount as the only reason for the refusal above.
    EXPECT_EQ(run.removeOne({removedCopy, {{keeperCopy, false}}}), Outcome::Removed);
    EXPECT_FALSE(QFileInfo::exists(removed));
    EXPECT_TRUE(QFileInfo::exists(keeper));
}

TEST_F(DuplicateDeletionTest, ACopyTheDoorKeepsOnPurposeStaysWithTheDoorsReason)
{
    // What the door answers for the copy, and what the page hears of it: its own reason where the
    // door kept the copy on purpose (nothing an administrator could change), none otherwise.
    struct Case {
        const char* what;
        // What the callback hands back. It returns Failed in every case, so the difference between
        // Refused and Failed has to come from this error alone.
        Error error;
        Outcome outcome;
        QString reason;
    };
    const auto doorError = [](qint64 code, const QString& reason) {
        return Error(RemovalDoor::errorDomain, code, {{RemovalDoor::failureReasonKey, reason}});
    };
    const Case cases[] = {
        {"refused by the rules", doorError(1002, QStringLiteral("应用程序请使用卸载功能删除")), Outcome::Refused,
         QStringLiteral("应用程序请使用卸载功能删除")},
        {"a folder of the home met inside", doorError(1008, QStringLiteral("其中含有个人文件夹或其系统文件夹，已保留")),
         Outcome::Refused, QStringLiteral("其中含有个人文件夹或其系统文件夹，已保留")},
        {"no right", Error::posix(EACCES), Outcome::Failed, QString()},
    };
    for (const Case& c : cases) {
        // Written anew on each pass and listed afterwards, so that no case depends on the files of
        // the one before.
        const QByteArray a = write("a", "same content");
        const QByteArray b = write("b", "same content");
        DuplicateDeletion::Services services;
        services.fileSystem = &systemScanFiles();
        services.remove = [&c](const ListedItem&, Error* error) {
            *error = c.error;
            return RemovalOutcome::Failed;
        };
        DuplicateDeletion run(services);
        std::atomic<bool> stop{false};
        QString heard;
        const DuplicateDeletion::Result result =
            run.run({item(listed(a), {{listed(b), false}})}, stop,
                    {[&](size_t, Outcome, const QString& reason) { heard = reason; }});
        EXPECT_EQ(result.kept, (std::vector<std::pair<size_t, Outcome>>{{0, c.outcome}})) << c.what;
        // Compared as std::string, which makes a null QString and an empty one equal: either means
        // that no reason was passed on.
        EXPECT_EQ(heard.toStdString(), c.reason.toStdString()) << c.what;
        EXPECT_TRUE(exists(a)) << c.what;
    }
}
