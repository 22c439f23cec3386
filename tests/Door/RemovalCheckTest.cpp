// The door's check against its removal: for every mode, what check answers is what the removal
// then does, and the check itself leaves the disk as it was.

#include "Door/GetAuthorization.h"

#include "Platform/OpenFolder.h"

#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The index into this array is shared: checkAgainstRemoval uses the same m for ModeNames and for
// the expected column of a Case. Reordering or adding a mode means changing all three together, or
// a result is judged against another mode's column.
constexpr std::array<RemovalMode, 6> Modes{RemovalMode::Ordinary,    RemovalMode::Quick,        RemovalMode::EmptyFolder,
                                           RemovalMode::Overwritten, RemovalMode::ErasedFolder, RemovalMode::Bundle};
const char* const ModeNames[] = {"Ordinary", "Quick", "EmptyFolder", "Overwritten", "ErasedFolder", "Bundle"};

// Uses lstat, so a link counts as an entry of its own, even one that leads nowhere. A failure of
// lstat for whatever reason reads as absent.
bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// "Removed", "WasGone", "Changed/1007", "Failed/1002", "Failed/20": the outcome, and the error's code
// where there is one to tell.
QString described(RemovalOutcome outcome, const Error& error)
{
    // Only the code goes into the text, not the error's domain, so two errors with equal codes
    // from different domains compare as the same.
    switch (outcome) {
    case RemovalOutcome::Removed:
        return QStringLiteral("Removed");
    case RemovalOutcome::WasGone:
        return QStringLiteral("WasGone");
    case RemovalOutcome::Changed:
        return QStringLiteral("Changed/%1").arg(error.code());
    case RemovalOutcome::Failed:
        return QStringLiteral("Failed/%1").arg(error.code());
    }
    return QStringLiteral("?");
}

// One case: what is made in the home folder, what is listed, what changes between the listing and
// the removal, and what each mode does (in the order of Modes).
struct Case {
    const char* name;
    // Called once for each mode on a new home folder, so it has to build everything the case needs
    // from nothing.
    std::function<void(const TempHome&)> make;
    const char* listed; // relative to the home folder
    // Left empty ({}) where nothing happens between the listing and the removal; it is tested
    // before it is called.
    std::function<void(const TempHome&)> change;
    std::array<QString, 6> expected;
};

const QString removed = QStringLiteral("Removed");
const QString refused = QStringLiteral("Failed/1002");
const QString changed = QStringLiteral("Changed/1007");
const QString gone = QStringLiteral("WasGone");
// Built from ENOTDIR rather than written out, as the number belongs to the platform; on Linux the
// text is "Failed/20".
const QString notFolder = QStringLiteral("Failed/%1").arg(ENOTDIR);

// Checks, then removes, the listed entry in every mode, each on a fresh home folder.
void checkAgainstRemoval(const Case& c)
{
    // Each mode needs its own harness because a successful removal uses up the entry that the next
    // mode would have to find.
    for (size_t m = 0; m < Modes.size(); ++m) {
        SCOPED_TRACE(std::string(c.name) + " / " + ModeNames[m]);
        DeleterHarness harness;
        c.make(harness.home);
        const QString path = harness.home.file(QString::fromLatin1(c.listed));
        ListedItem item;
        // The listing must come before the change: the item holds the entry as it was then, and
        // the door compares the disk with it. A failed ASSERT leaves only this function, so the
        // remaining modes of the case are skipped while the calling test goes on with its next
        // case.
        ASSERT_TRUE(harness.files.listItem(QFile::encodeName(path), &item, nullptr));
        if (c.change)
            c.change(harness.home);
        // Taken after the change, so that a case which deletes the entry starts from false and the
        // later comparisons do not expect it back.
        const bool thereBefore = entryExists(path);
        const std::unique_ptr<GetAuthorization> door = harness.makeDeleter();

        // The check has to run before the removal. Afterwards it would describe a disk on which
        // the entry may already be gone.
        const RemovalCheck answer = door->check(item, Modes[m]);
        EXPECT_FALSE(answer.asks);
        EXPECT_EQ(entryExists(path), thereBefore) << "the check changed the disk";

        Error error;
        const RemovalOutcome outcome = door->remove(item, Modes[m], &error);
        // The two answers are compared with each other first and then with the table, so a mistake
        // made alike by check and removal still shows up.
        EXPECT_EQ(described(answer.outcome, answer.error).toStdString(), described(outcome, error).toStdString());
        EXPECT_EQ(described(outcome, error).toStdString(), c.expected[m].toStdString());
        // Anything but Removed must leave the entry's presence as it was. For a replaced file that
        // is true && true, so it has to stay; for one already gone it is false, whatever the
        // outcome.
        EXPECT_EQ(entryExists(path), thereBefore && outcome != RemovalOutcome::Removed);
    }
}

// The columns show which test wins. Changed and gone entries give the same answer in all six
// modes, so they come ahead of the rules and the folder test: a replaced file in EmptyFolder mode
// is Changed/1007, not Failed/20. The rules in turn come ahead of the folder test, as the last
// case shows: its link is refused with 1002 in EmptyFolder mode, but fails as no folder in
// ErasedFolder mode, which has no path rules.
TEST(RemovalCheck, AnswersWhatTheRemovalThenDoesInEveryMode)
{
    const auto makeFile = [](const TempHome& home) { home.writeFile("Library/Caches/a.txt", "x"); };
    const Case cases[] = {
        {"a file the rules allow", makeFile, "Library/Caches/a.txt", {},
         {removed, removed, notFolder, removed, notFolder, removed}},
        {"an empty folder the rules allow", [](const TempHome& home) { home.makeDir("Library/Caches/empty"); },
         "Library/Caches/empty", {}, {removed, removed, removed, removed, removed, removed}},
        // Only the modes without path rules take what the rules refuse (the shredder's list and the
        // uninstaller's bundle were judged when they were made).
        {"a folder the rules refuse", [](const TempHome& home) { home.makeDir("Applications/Tool.app"); },
         "Applications/Tool.app", {}, {refused, refused, refused, removed, removed, removed}},
        {"an entry replaced since the listing", makeFile, "Library/Caches/a.txt",
         [](const TempHome& home) {
             // b.txt is created while a.txt still exists, so the two are surely different files.
             // The rename then puts b.txt under the listed name in one step, and the name never
             // goes missing.
             home.writeFile("Library/Caches/b.txt", "another");
             ASSERT_EQ(::rename(QFile::encodeName(home.file("Library/Caches/b.txt")).constData(),
                                QFile::encodeName(home.file("Library/Caches/a.txt")).constData()),
                       0);
         },
         {changed, changed, changed, changed, changed, changed}},
        {"an entry gone since the listing", makeFile, "Library/Caches/a.txt",
         [](const TempHome& home) { ASSERT_TRUE(QFile::remove(home.file("Library/Caches/a.txt"))); },
         {gone, gone, gone, gone, gone, gone}},
        {"a folder on the path become a link", [](const TempHome& home) { home.writeFile("Library/Caches/Dir/f.txt", "x"); },
         "Library/Caches/Dir/f.txt",
         [](const TempHome& home) {
             // The listed path still leads to the very same f.txt, now through the link. The file
             // itself is therefore no evidence of a change; the expected Changed depends on
             // noticing that a folder along the path became a link.
             ASSERT_TRUE(QDir().rename(home.file("Library/Caches/Dir"), home.file("Library/Caches/Moved")));
             ASSERT_TRUE(QFile::link(home.file("Library/Caches/Moved"), home.file("Library/Caches/Dir")));
         },
         {changed, changed, changed, changed, changed, changed}},
        // A link is removed as the link; the rules judge it by where it leads.
        {"a link to a file the rules allow",
         [](const TempHome& home) {
             home.writeFile("Library/Caches/target.txt", "x");
             ASSERT_TRUE(QFile::link(home.file("Library/Caches/target.txt"), home.file("Library/Caches/link")));
         },
         "Library/Caches/link", {}, {removed, removed, notFolder, removed, notFolder, removed}},
        {"a link to a folder the rules refuse",
         [](const TempHome& home) {
             // The link's own place is one the rules allow, so the refusal can only come from its
             // target. In ErasedFolder mode the link fails as no folder although it leads to one,
             // while the folder itself is removed in the case further up.
             home.makeDir("Applications/Tool.app");
             home.makeDir("Library/Caches");
             ASSERT_TRUE(QFile::link(home.file("Applications/Tool.app"), home.file("Library/Caches/link")));
         },
         "Library/Caches/link", {}, {refused, refused, refused, removed, notFolder, removed}},
    };
    for (const Case& c : cases)
        checkAgainstRemoval(c);
}

TEST(RemovalCheck, AnswersThatAMountPointStaysInEveryMode)
{
    // A folder of the home bind-mounted on an empty folder: the mount point is the entry listed.
    const auto mountPoint = [](const TempHome& home) {
        // This file is the witness: it is reachable through the mount, so a removal that walked
        // into the mounted folder would delete it.
        home.writeFile("Outside/precious.txt", "not ours");
        home.makeDir("Library/Caches/mnt");
    };
    {
        // Tries the mount in a throwaway home first, so that a machine without the right to mount
        // skips the test before any mode has run. The trial mount is detached before the probe's
        // folder goes away.
        TempHome probe;
        mountPoint(probe);
        const QByteArray target = QFile::encodeName(probe.file("Library/Caches/mnt"));
        if (::mount(QFile::encodeName(probe.file("Outside")).constData(), target.constData(), nullptr, MS_BIND, nullptr)
            != 0)
            GTEST_SKIP() << "no bind mount possible here (needs root with CAP_SYS_ADMIN)";
        ::umount2(target.constData(), MNT_DETACH);
    }
    const QString crossed = QStringLiteral("Failed/%1").arg(EXDEV);
    const QString busy = QStringLiteral("Failed/%1").arg(EBUSY);
    for (size_t m = 0; m < Modes.size(); ++m) {
        SCOPED_TRACE(ModeNames[m]);
        DeleterHarness harness;
        mountPoint(harness.home);
        const QString path = harness.home.file("Library/Caches/mnt");
        const QByteArray target = QFile::encodeName(path);
        // Mounted before the listing, so the item describes the mounted folder itself and nothing
        // has changed by the time of the removal. Mounting afterwards would test for a changed
        // entry instead.
        ASSERT_EQ(::mount(QFile::encodeName(harness.home.file("Outside")).constData(), target.constData(), nullptr,
                          MS_BIND, nullptr),
                  0);
        ListedItem item;
        ASSERT_TRUE(harness.files.listItem(target, &item, nullptr));
        const std::unique_ptr<GetAuthorization> door = harness.makeDeleter();

        // Both answers are collected while the mount is in place, and the expectations wait until
        // it is detached, since they read the disk without it.
        const RemovalCheck answer = door->check(item, Modes[m]);
        Error error;
        const RemovalOutcome outcome = door->remove(item, Modes[m], &error);
        ::umount2(target.constData(), MNT_DETACH);

        EXPECT_EQ(described(answer.outcome, answer.error).toStdString(), described(outcome, error).toStdString());
        // The two modes that take only a folder itself report EBUSY, the error rmdir gives for a
        // mount point. The other four report EXDEV, for crossing onto another mount.
        const bool emptyOnly = Modes[m] == RemovalMode::EmptyFolder || Modes[m] == RemovalMode::ErasedFolder;
        EXPECT_EQ(described(outcome, error).toStdString(), (emptyOnly ? busy : crossed).toStdString());
        EXPECT_EQ(TempHome::readFileAt(harness.home.file("Outside/precious.txt")), QByteArray("not ours"));
        // With the mount detached, the path shows the empty folder underneath, which must have
        // survived as well.
        EXPECT_TRUE(entryExists(path));
    }
}

TEST(RemovalCheck, SaysTheRulesWouldAskWithoutAsking)
{
    // Outside the home folder and every folder the rules know, a removal asks the user; the check
    // only says so.
    DeleterHarness harness;
    // Never handed to the door by name, yet the removal's question arrives here, so it has to be
    // alive before remove is called.
    FakeAlertPresenter alerts;
    // Created beside the home folder, in its parent, which puts the file outside the home without
    // leaving the test's temporary area.
    QTemporaryDir outsideDir(QFileInfo(harness.home.path()).path() + "/outside-XXXXXX");
    const QString outside = TempHome::writeFileAt(outsideDir.path() + "/notes.txt", "x");
    ListedItem item;
    ASSERT_TRUE(harness.files.listItem(QFile::encodeName(outside), &item, nullptr));
    const std::unique_ptr<GetAuthorization> door = harness.makeDeleter();

    const RemovalCheck answer = door->check(item, RemovalMode::Ordinary);

    EXPECT_TRUE(answer.asks);
    // The outcome must be read together with asks: Removed is reported here, yet the real removal
    // below fails because the answer to the question is no.
    EXPECT_EQ(answer.outcome, RemovalOutcome::Removed);
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(entryExists(outside));
    EXPECT_EQ(door->remove(item, RemovalMode::Ordinary), RemovalOutcome::Failed) << "the alert answers no";
    // Exactly one request after both calls: the removal asked once and the check added none.
    EXPECT_EQ(alerts.requests().size(), 1);
    EXPECT_FALSE(door->check(item, RemovalMode::Bundle).asks) << "the bundle mode has no rules to ask";
}

// Here the entry is named by an open folder and a bare file name instead of a listed item. The
// three modes with path rules reject that form with EINVAL before touching the file, while
// Overwritten accepts it.
TEST(RemovalCheck, AnEntryHandedOverInItsFolderIsRefusedInTheModesWithRules)
{
    DeleterHarness harness;
    const QString file = harness.home.writeFile("Library/Caches/a.txt", "x");
    const std::unique_ptr<GetAuthorization> door = harness.makeDeleter();
    OpenFolder folder;
    ASSERT_TRUE(harness.files.openFolder(QFile::encodeName(harness.home.file("Library/Caches")), &folder, nullptr));

    for (RemovalMode mode : {RemovalMode::Ordinary, RemovalMode::Quick, RemovalMode::EmptyFolder}) {
        Error error;
        EXPECT_EQ(door->removeEntryIn(folder, "a.txt", ItemIdentity(), mode, &error), RemovalOutcome::Failed);
        EXPECT_EQ(error.code(), EINVAL);
    }
    // The refusals must have left the file in place, otherwise the last removal would have nothing
    // to prove itself on.
    EXPECT_TRUE(entryExists(file));
    // A default ItemIdentity does not stop this removal, so the EINVAL above comes from the mode
    // and not from the identity.
    EXPECT_EQ(door->removeEntryIn(folder, "a.txt", ItemIdentity(), RemovalMode::Overwritten), RemovalOutcome::Removed);
    EXPECT_FALSE(entryExists(file));
}

} // namespace
