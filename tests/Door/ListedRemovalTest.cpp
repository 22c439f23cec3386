// The guarded deleter's removal of what a page listed earlier: only while it is still the entry
// listed, named by its bytes, one entry at a time or a folder at a time.

#include "Door/GetAuthorization.h"

#include "Platform/OpenFolder.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files and folders named by bytes: a name need not be valid UTF-8.
bool makeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

bool entryExists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

const char* outcomeName(RemovalOutcome outcome)
{
    switch (outcome) {
    case RemovalOutcome::Removed:
        return "Removed";
    case RemovalOutcome::WasGone:
        return "WasGone";
    case RemovalOutcome::Changed:
        return "Changed";
    case RemovalOutcome::Failed:
        return "Failed";
    }
    return "?";
}

// Locks an entry against root too (immutable) while it lives.
class ImmutableEntry
{
public:
    explicit ImmutableEntry(QString path) : m_path(std::move(path)) { m_set = setImmutable(m_path, true); }
    ~ImmutableEntry() { setImmutable(m_path, false); }
    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set = false;
};

class ListedRemovalTest : public ::testing::Test
{
protected:
    // The entry at path as a listing records it.
    ListedItem listed(const QByteArray& path)
    {
        ListedItem item;
        EXPECT_TRUE(harness.files.listItem(path, &item, nullptr)) << path.constData();
        return item;
    }
    ListedItem listed(const QString& path) { return listed(QFile::encodeName(path)); }

    ListedFolder::Entry entry(const QByteArray& folder, const QByteArray& name, bool onlyIfEmpty = false)
    {
        return ListedFolder::Entry{name, listed(folder + '/' + name).identity, onlyIfEmpty};
    }

    // Runs the batch and answers "outcome error-code" per entry.
    QStringList removeBatch(const ListedFolder& batch)
    {
        QStringList results;
        deleter->removeListedEntries(batch, [&](qsizetype index, RemovalOutcome outcome, const Error& error) {
            EXPECT_EQ(index, results.size());
            results.append(QString::fromLatin1(outcomeName(outcome))
                           + (error.isNull() ? QString() : QLatin1Char(' ') + QString::number(error.code())));
        });
        return results;
    }

    DeleterHarness harness;
    TempHome& home = harness.home;
    FakeAlertPresenter alerts; // any alert answers -1
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
};

TEST_F(ListedRemovalTest, RemovesAListedEntryOnlyWhileItIsTheOneListed)
{
    const QString path = home.writeFile("Library/Caches/com.example/a.db", "listed");
    const ListedItem before = listed(path);
    // Replaced since the listing by another file of the same name.
    TempHome::writeFileAt(path + ".new", "written since");
    ASSERT_TRUE(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);

    Error error;
    EXPECT_EQ(deleter->remove(before, RemovalMode::Ordinary, &error), RemovalOutcome::Changed);
    EXPECT_TRUE(error.is("GetAuthorizationError", 1007));
    EXPECT_EQ(error.localizedDescription(), "changed since the scan: " + path);
    EXPECT_EQ(TempHome::readFileAt(path), "written since");

    const ListedItem now = listed(path);
    EXPECT_EQ(deleter->remove(now, RemovalMode::Ordinary, &error), RemovalOutcome::Removed);
    EXPECT_FALSE(exists(path));
    // Gone before its removal: nothing was freed, and that is no failure.
    Error none;
    EXPECT_EQ(deleter->remove(now, RemovalMode::Ordinary, &none), RemovalOutcome::WasGone);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(deleter->remove(ListedItem::fromPath(home.file("Library/Caches/never-was")), RemovalMode::Ordinary, &none),
              RemovalOutcome::WasGone);
}

TEST_F(ListedRemovalTest, AnEntryGoneWhenItsRemovalStartsIsGoneWhateverTheRulesSayOfItsPath)
{
    // A helper inside an application bundle (a path the rules refuse), listed with its bundle.
    home.makeDir("Applications/Main.app/Contents/MacOS/Helper.app/Contents");
    const ListedItem main = listed(home.file("Applications/Main.app"));
    const ListedItem inner = listed(home.file("Applications/Main.app/Contents/MacOS/Helper.app"));
    const ListedItem other = listed(home.makeDir("Applications/Other.app/Contents/MacOS/Helper.app"));
    const ListedItem cache = listed(home.writeFile("Library/Caches/com.example.main/Cache.db", "x"));

    // Taken since the listing: the whole bundle, the other bundle's helper alone, and a cache
    // (by an earlier clean).
    ASSERT_TRUE(QDir(main.displayPath()).removeRecursively());
    ASSERT_TRUE(QDir(other.displayPath()).removeRecursively());
    ASSERT_TRUE(QDir(home.file("Library/Caches/com.example.main")).removeRecursively());

    for (const ListedItem& item : {inner, other, cache, ListedItem::fromPath(inner.displayPath())}) {
        SCOPED_TRACE(item.displayPath().toStdString());
        Error error;
        EXPECT_EQ(outcomeName(deleter->remove(item, RemovalMode::Ordinary, &error)), std::string("WasGone"));
        EXPECT_TRUE(error.isNull());
    }
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(inner.displayPath()));
    EXPECT_TRUE(alerts.requests().isEmpty());

    // What is still there stays refused.
    const QString kept = home.writeFile("Applications/Other.app/Contents/MacOS/Tool", "x");
    Error error;
    EXPECT_EQ(outcomeName(deleter->remove(listed(kept), RemovalMode::Ordinary, &error)), std::string("Failed"));
    EXPECT_TRUE(error.is("GetAuthorizationError", 1002));
    EXPECT_TRUE(exists(kept));
}

TEST_F(ListedRemovalTest, AListedEntryBehindAFolderNowALinkIsKept)
{
    const QString kept = home.writeFile("Documents/Keep/Cache.db", "document");
    const QString cache = home.writeFile("Library/Caches/com.example/Cache.db", "cache");
    const ListedItem item = listed(cache);
    ASSERT_TRUE(QDir(home.file("Library/Caches/com.example")).removeRecursively());
    ASSERT_TRUE(QFile::link(home.file("Documents/Keep"), home.file("Library/Caches/com.example")));

    Error error;
    EXPECT_EQ(deleter->remove(item, RemovalMode::Ordinary, &error), RemovalOutcome::Changed);
    EXPECT_EQ(error.localizedDescription(), "changed since the scan: " + cache);
    EXPECT_EQ(TempHome::readFileAt(kept), "document");
}

TEST_F(ListedRemovalTest, RemovesNamesThatAreNotUtf8)
{
    const QByteArray caches = QFile::encodeName(home.makeDir("Library/Caches/com.example"));
    const QByteArray file = caches + "/caf\xe9.db";
    ASSERT_TRUE(makeFile(file, "x"));
    const QByteArray trashItem = QFile::encodeName(home.makeDir(".Trash")) + "/\xff\xfe old";
    ASSERT_EQ(::mkdir(trashItem.constData(), 0755), 0);
    ASSERT_TRUE(makeFile(trashItem + "/inside", "x"));

    // The text of such a name names nothing on disk: nothing was there to remove, and nothing went.
    Error error;
    EXPECT_EQ(deleter->remove(ListedItem::fromPath(QFile::decodeName(file)), RemovalMode::Ordinary, &error), RemovalOutcome::WasGone);
    EXPECT_TRUE(entryExists(file));

    // Its bytes do.
    for (const QByteArray& path : {file, trashItem}) {
        EXPECT_EQ(deleter->remove(listed(path), RemovalMode::Ordinary, &error), RemovalOutcome::Removed) << path.constData();
        EXPECT_FALSE(entryExists(path));
    }
    EXPECT_TRUE(exists(home.file(".Trash")));
}

TEST_F(ListedRemovalTest, RemovesAFolderAtATimeAndReportsEachEntry)
{
    const QString folderPath = home.makeDir("Library/Caches/com.example");
    const QByteArray folder = QFile::encodeName(folderPath);
    home.writeFile("Library/Caches/com.example/removed.db", "x");
    home.writeFile("Library/Caches/com.example/replaced.db", "listed");
    home.writeFile("Library/Caches/com.example/gone.db", "x");
    home.makeDir("Library/Caches/com.example/emptied");
    home.writeFile("Library/Caches/com.example/refilled/.keep", "x");
    home.writeFile("Library/Caches/com.example/tree/a/b/c.db", "x");
    home.makeDir("Library/Caches/com.example/Tool.app");
    const QString keep = home.writeFile("Documents/Keep/Cache.db", "document");
    ASSERT_TRUE(QFile::link(home.file("Documents/Keep"), folderPath + "/link"));
    ASSERT_TRUE(makeFile(folder + "/\xe9t\xe9", "x"));
    QFile::remove(folderPath + "/refilled/.keep");

    ListedFolder batch{listed(folder), {}};
    for (const char* name : {"removed.db", "replaced.db", "gone.db", "tree", "Tool.app", "link", "\xe9t\xe9"})
        batch.entries.push_back(entry(folder, name));
    batch.entries.push_back(entry(folder, "emptied", true));
    batch.entries.push_back(entry(folder, "refilled", true));
    batch.entries.push_back({"nested/name", {}, false});

    // What happened since the listing.
    QFile::remove(folderPath + "/gone.db");
    TempHome::writeFileAt(folderPath + "/replaced.new", "written since");
    QFile::remove(folderPath + "/replaced.db");
    QFile::rename(folderPath + "/replaced.new", folderPath + "/replaced.db");
    TempHome::writeFileAt(folderPath + "/refilled/written-since", "keep me");

    EXPECT_EQ(removeBatch(batch), (QStringList{"Removed", "Changed 1007", "WasGone", "Removed", "Failed 1002", "Removed",
                                               "Removed", "Removed", "Failed 39", "Failed 22"}));
    QStringList left = QDir(folderPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Tool.app", "refilled", "replaced.db"}));
    EXPECT_EQ(TempHome::readFileAt(folderPath + "/replaced.db"), "written since");
    EXPECT_EQ(TempHome::readFileAt(keep), "document");
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(ListedRemovalTest, EntriesWhoseNameTheRulesLookAtAreJudgedByTheirOwnPath)
{
    // Whatever else in the home folder may go, its "Applications" folder and the bundles in it may
    // not, nor an entry with a file number of the file system's own.
    const QByteArray folder = QFile::encodeName(home.path());
    home.writeFile("Applications/Tool/a", "x");
    home.writeFile("notes.txt", "x");
    home.makeDir("Tool.APP");
    const QByteArray kelvin = "Tool.framewor\xe2\x84\xaa"; // ends in KELVIN SIGN, whose lower case is "k"
    ASSERT_TRUE(makeFile(folder + '/' + kelvin, "x"));
    home.writeFile("low-number.db", "x");
    harness.files.inodes.insert(home.file("low-number.db"), 12);

    ListedFolder batch{listed(folder), {}};
    for (const QByteArray& name : {QByteArray("Applications"), QByteArray("notes.txt"), QByteArray("Tool.APP"), kelvin})
        batch.entries.push_back(entry(folder, name));
    batch.entries.push_back({"low-number.db", {}, false}); // no identity: looked at when it is removed

    EXPECT_EQ(removeBatch(batch), (QStringList{"Failed 1002", "Removed", "Failed 1002", "Failed 1002", "Failed 1002"}));
    EXPECT_TRUE(exists(home.file("Applications/Tool/a")));
    EXPECT_FALSE(exists(home.file("notes.txt")));
    EXPECT_TRUE(exists(home.file("Tool.APP")));
    EXPECT_TRUE(entryExists(folder + '/' + kelvin));
    EXPECT_TRUE(exists(home.file("low-number.db")));
}

TEST_F(ListedRemovalTest, AFolderChangedSinceTheListingKeepsAllItsEntries)
{
    const QString folderPath = home.writeFile("Library/Caches/com.example/a.db", "x").section('/', 0, -2);
    const QByteArray folder = QFile::encodeName(folderPath);
    const ListedFolder batch{listed(folder), {entry(folder, "a.db")}};

    // Replaced by a link to a folder with an entry of the same name. (The listed folder is kept
    // elsewhere, so that no new entry can take over its file number.)
    const QString kept = home.writeFile("Documents/Keep/a.db", "document");
    ASSERT_TRUE(QFile::rename(folderPath, home.file("Library/Caches/listed")));
    ASSERT_TRUE(QFile::link(home.file("Documents/Keep"), folderPath));
    EXPECT_EQ(removeBatch(batch), (QStringList{"Changed 1007"}));

    // Replaced by another folder.
    QFile::remove(folderPath);
    home.writeFile("Library/Caches/com.example/a.db", "written since");
    EXPECT_EQ(removeBatch(batch), (QStringList{"Changed 1007"}));
    EXPECT_TRUE(exists(folderPath + "/a.db"));
    EXPECT_EQ(TempHome::readFileAt(kept), "document");

    // Gone.
    ASSERT_TRUE(QDir(folderPath).removeRecursively());
    EXPECT_EQ(removeBatch(batch), (QStringList{"WasGone"}));
}

TEST_F(ListedRemovalTest, RemovesAListedFolderOnlyWhileItIsEmptyAndTheOneListed)
{
    const QString emptied = home.makeDir("Library/Caches/com.example/emptied");
    const QString replaced = home.makeDir("Library/Caches/com.example/replaced");
    const ListedItem emptiedItem = listed(emptied);
    const ListedItem replacedItem = listed(replaced);
    ASSERT_TRUE(QFile::rename(replaced, home.file("Library/Caches/listed")));
    home.writeFile("Library/Caches/com.example/replaced/new.db", "written since");

    Error error;
    EXPECT_EQ(deleter->remove(replacedItem, RemovalMode::EmptyFolder, &error), RemovalOutcome::Changed);
    EXPECT_TRUE(exists(replaced + "/new.db"));
    home.writeFile("Library/Caches/com.example/emptied/new.db", "written since");
    EXPECT_EQ(deleter->remove(emptiedItem, RemovalMode::EmptyFolder, &error), RemovalOutcome::Failed);
    EXPECT_TRUE(error.is(Error::PosixDomain, ENOTEMPTY));
    QFile::remove(emptied + "/new.db");
    EXPECT_EQ(deleter->remove(emptiedItem, RemovalMode::EmptyFolder, &error), RemovalOutcome::Removed);
    EXPECT_FALSE(exists(emptied));
    EXPECT_EQ(deleter->remove(emptiedItem, RemovalMode::EmptyFolder, &error), RemovalOutcome::WasGone);
}

TEST_F(ListedRemovalTest, AFolderSwappedDuringTheRemovalIsNotFollowed)
{
    const QString folderPath = home.makeDir("Library/Caches/com.example");
    home.writeFile("Library/Caches/com.example/a.db", "x");
    const QString kept = home.writeFile("Documents/Keep/a.db", "document");
    const ListedItem item = listed(folderPath + "/a.db");
    // Between the deleter's checks and its removal, the folder is moved away and a link to the
    // documents put in its place: the removal goes on in the folder it checked.
    harness.files.beforeRemoval = [&] {
        QFile::rename(folderPath, home.file("Library/Caches/moved"));
        QFile::link(home.file("Documents/Keep"), folderPath);
    };

    EXPECT_EQ(deleter->remove(item, RemovalMode::Ordinary), RemovalOutcome::Removed);
    EXPECT_FALSE(exists(home.file("Library/Caches/moved/a.db")));
    EXPECT_EQ(TempHome::readFileAt(kept), "document");
}

TEST_F(ListedRemovalTest, ALinkAmongAFoldersEntriesIsJudgedByWhereItLeads)
{
    const QString folderPath = home.makeDir("Library/Caches/com.example");
    const QByteArray folder = QFile::encodeName(folderPath);
    const QString app = home.writeFile("Applications/Tool.app/Contents/Info.plist", "application");
    const QString document = home.writeFile("Documents/Keep/notes.txt", "document");
    ASSERT_TRUE(QFile::link(home.file("Applications/Tool.app"), folderPath + "/to-application"));
    ASSERT_TRUE(QFile::link(home.file("Documents/Keep"), folderPath + "/to-documents"));
    const ListedFolder batch{listed(folder), {entry(folder, "to-application"), entry(folder, "to-documents")}};

    // The rules keep what the first leads to, so the link stays; the second goes, as a link.
    EXPECT_EQ(removeBatch(batch), (QStringList{"Failed 1002", "Removed"}));
    EXPECT_TRUE(QFileInfo(folderPath + "/to-application").isSymLink());
    EXPECT_FALSE(entryExists(folder + "/to-documents"));
    EXPECT_EQ(TempHome::readFileAt(app), "application");
    EXPECT_EQ(TempHome::readFileAt(document), "document");
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(ListedRemovalTest, AnAdministratorRemovalIsBelievedOnlyWhenTheEntryIsGone)
{
    // Only the administrator could remove these; its removal reports success and removes nothing.
    harness.canRaisePrivileges = true;
    const QString cache = home.writeFile("Library/Caches/com.example/locked.db", "x");
    const QString trashItem = home.writeFile(".Trash/locked.txt", "x");
    const ImmutableEntry lockedCache(cache);
    const ImmutableEntry lockedTrashItem(trashItem);
    ASSERT_TRUE(lockedCache.isSet() && lockedTrashItem.isSet()) << "chattr +i must work on the test file system";

    Error error;
    for (const QString& path : {cache, trashItem}) {
        EXPECT_EQ(deleter->remove(listed(path), RemovalMode::Ordinary, &error), RemovalOutcome::Failed) << qPrintable(path);
        EXPECT_TRUE(error.is(Error::PosixDomain, EEXIST)) << qPrintable(path);
    }
    const QByteArray folder = QFile::encodeName(home.file("Library/Caches/com.example"));
    EXPECT_EQ(removeBatch(ListedFolder{listed(folder), {entry(folder, "locked.db")}}), QStringList{"Failed 17"});
    // The path removal answers as the administrator did (the door's own answer, above, says it did
    // not see the entry go).
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(cache, &error));

    EXPECT_EQ(harness.scripts.runs().size(), 4);
    EXPECT_TRUE(exists(cache));
    EXPECT_TRUE(exists(trashItem));
}

} // namespace

TEST_F(ListedRemovalTest, TheHomeAndItsOwnSystemFoldersAreNeverRemovedWholeInAnyMode)
{
    home.writeFile("Library/Preferences/com.example.plist", "settings");
    const QString cache = home.writeFile("Library/Caches/com.example/a.db", "cache");
    const RemovalMode modes[] = {RemovalMode::Ordinary,    RemovalMode::Quick,        RemovalMode::EmptyFolder,
                                 RemovalMode::Overwritten, RemovalMode::ErasedFolder, RemovalMode::Bundle,
                                 RemovalMode::LoginItem};
    const QString refusal = QStringLiteral("系统文件夹不能整个删除，可删除其中的项目");
    for (const QString& folder : {home.path(), home.file("Library")}) {
        for (const RemovalMode mode : modes) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1, mode %2").arg(folder).arg(int(mode))));
            const RemovalCheck check = deleter->check(listed(folder), mode);
            EXPECT_EQ(check.outcome, RemovalOutcome::Failed);
            EXPECT_EQ(GetAuthorization::refusalReason(check.error), refusal);
            Error error;
            EXPECT_EQ(deleter->remove(listed(folder), mode, &error), RemovalOutcome::Failed);
            EXPECT_EQ(error.code(), 1002);
            EXPECT_EQ(GetAuthorization::refusalReason(error), refusal);
            // The same entry handed over in its open folder, as the engines without path rules do.
            OpenFolder parent;
            ASSERT_TRUE(harness.files.openFolder(QFile::encodeName(QFileInfo(folder).path()), &parent, nullptr));
            Error inFolder;
            const RemovalOutcome handed = deleter->removeEntryIn(parent, QFile::encodeName(QFileInfo(folder).fileName()),
                                                                 listed(folder).identity, mode, &inFolder);
            EXPECT_EQ(handed, RemovalOutcome::Failed);
            if (mode == RemovalMode::Overwritten || mode == RemovalMode::ErasedFolder || mode == RemovalMode::Bundle
                || mode == RemovalMode::LoginItem) {
                EXPECT_EQ(GetAuthorization::refusalReason(inFolder), refusal);
            }
        }
        // By path, and however the path is written.
        EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(folder + "/"));
        EXPECT_FALSE(deleterInside(deleter).synFastRemovePath(folder + "/./"));
        EXPECT_EQ(deleter->remove(ListedItem::fromPath(folder), RemovalMode::EmptyFolder), RemovalOutcome::Failed);
    }
    // The Library handed over under another name, as the shredder renames what it is about to
    // remove: the folder is told by what it is (a deleter made while the Library was there).
    const std::unique_ptr<GetAuthorization> door = harness.makeDeleter();
    OpenFolder homeFolder;
    ASSERT_TRUE(harness.files.openFolder(QFile::encodeName(home.path()), &homeFolder, nullptr));
    const ItemIdentity library = listed(home.file("Library")).identity;
    ASSERT_TRUE(QDir(home.path()).rename("Library", "k3ZxQ9"));
    for (const RemovalMode mode : {RemovalMode::Overwritten, RemovalMode::ErasedFolder, RemovalMode::Bundle}) {
        Error error;
        EXPECT_EQ(door->removeEntryIn(homeFolder, "k3ZxQ9", library, mode, &error), RemovalOutcome::Failed);
        EXPECT_EQ(GetAuthorization::refusalReason(error), refusal);
    }
    ASSERT_TRUE(QDir(home.path()).rename("k3ZxQ9", "Library"));

    // A batch of the home's entries: its Library stays, what else was listed goes.
    home.writeFile("notes.txt", "x");
    const QByteArray homeBytes = QFile::encodeName(home.path());
    ListedFolder batch{listed(homeBytes), {entry(homeBytes, "Library"), entry(homeBytes, "notes.txt")}};
    EXPECT_EQ(removeBatch(batch), (QStringList{"Failed 1002", "Removed"}));

    EXPECT_EQ(TempHome::readFileAt(home.file("Library/Preferences/com.example.plist")), QByteArray("settings"));
    // What lies inside is judged as before: the cache goes.
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(cache));
    EXPECT_FALSE(exists(cache));
    EXPECT_TRUE(alerts.requests().isEmpty());
}
