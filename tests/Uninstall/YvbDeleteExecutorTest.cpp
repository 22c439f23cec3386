// The delete executor: what each kind of item becomes, on disk and in its report, with the guarded
// deleter over a fixture home.

#include "Platform/BackgroundWork.h"
#include "Platform/FileOperations.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "RightView/Uninstall/Tool/YvbDeleteExecutor.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/SystemBackends.h"
#include "support/TestPrivileges.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat looks at the link and not at its target, so a dangling symbolic link still counts as an
// entry. Any lstat failure, such as a parent folder that cannot be searched, reads as "not there"
// too.
bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

mode_t modeOf(const QString& path)
{
    // Zeroed first because the lstat result is ignored: for a missing path the function returns 0,
    // which equals none of the modes the tests expect.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    return st.st_mode & 07777;
}

// The chmod result is dropped, so a mode that could not be set shows up later, as a failed
// expectation.
void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// Records the reports of its sink in order, from whatever thread they come.
class RecordingDelegate
{
public:
    // The closures hold a bare pointer to this recorder, so it has to outlive any run that was
    // given the sink.
    YvbDeleteExecutor::Sink sink()
    {
        YvbDeleteExecutor::Sink sink;
        sink.deleted = [this](const YbAppItemPtr& item, bool existedAtStart) {
            std::lock_guard lock(m_mutex);
            m_reports.append({item->path, QStringLiteral("deleted"), existedAtStart});
        };
        // A failure carries no word on whether the item existed, so the false stored here is a
        // filler and tells nothing about the disk.
        sink.failed = [this](const YbAppItemPtr& item) {
            std::lock_guard lock(m_mutex);
            m_reports.append({item->path, QStringLiteral("failed"), false});
        };
        return sink;
    }
    struct Report {
        QString path;
        QString what;
        bool existedAtStart;
    };
    // Hands out a copy taken under the lock, so a test can walk it while later reports are still
    // being added to the original.
    QList<Report> reports()
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    QList<Report> m_reports;
};

// The members depend on their order. The harness makes the deleter, and the executor gets bare
// pointers to the deleter and to the harness's files; destruction runs backwards, so the fixture
// lets go of its executor before either of them dies.
struct ExecutorFixture : ::testing::Test {
    FakeAlertPresenter alerts;
    DeleterHarness harness;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    // Shared, not unique, so that a worker's closure can hold its own reference after the fixture
    // has dropped this one.
    std::shared_ptr<YvbDeleteExecutor> executor =
        std::make_shared<YvbDeleteExecutor>(YvbDeleteExecutorServices{deleter.get(), &harness.files});

    // A related file's record, as the scanner makes it.
    static YbAppItemPtr related(const QString& path)
    {
        return RelatedAppFilesScanner::getAppItemWithFilePath(systemFiles(), path, 0);
    }
};

} // namespace

TEST_F(ExecutorFixture, EachItemSituationEndsAsItShould)
{
    const QString writable = harness.home.writeFile("Library/Caches/id.foo/cache.db", "12345");
    const QString readOnly = harness.home.writeFile("Library/Preferences/id.foo.plist", "x");
    // Removing a file needs write permission on its folder, not on the file, so a mode of 0444
    // must not stop the removal.
    setMode(readOnly, 0444);
    const QString lockedFolder = harness.home.writeFile("Library/Application Support/Foo/data/inner.txt", "abc");
    // For an ordinary user two folders now refuse changes: inner.txt cannot be unlinked from data,
    // nor data from Foo. The case passes only if the deleter gets past the modes of the whole
    // tree.
    setMode(harness.home.file("Library/Application Support/Foo/data"), 0555);
    setMode(harness.home.file("Library/Application Support/Foo"), 0555);
    const QString vanished = harness.home.writeFile("Library/Logs/Foo.log", "log");

    struct Case {
        QString path;
        const char* what;
        bool existedAtStart;
    };
    // The last row states the rule for an item that is already gone: it ends as deleted, not
    // failed, with existedAtStart false.
    const QList<Case> cases = {
        {harness.home.file("Library/Caches/id.foo"), "deleted", true},
        {readOnly, "deleted", true},
        {harness.home.file("Library/Application Support/Foo"), "deleted", true},
        {vanished, "deleted", false},
    };
    YbAppItemList items;
    // The records are made while all four paths still exist, so the vanished file is listed like
    // the others before it is removed below.
    for (const Case& c : cases)
        items.append(related(c.path));
    ASSERT_TRUE(QFile::remove(vanished)); // gone between the listing and the removal
    Q_UNUSED(writable);

    auto reports = std::make_shared<RecordingDelegate>();
    for (const YbAppItemPtr& item : items)
        executor->removeTrahFile(item, reports->sink());

    const QList<RecordingDelegate::Report> got = reports->reports();
    // Fatal, because the loop below reads both lists by the same index.
    ASSERT_EQ(got.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path.toStdString());
        EXPECT_EQ(got[i].path, cases[i].path);
        EXPECT_EQ(got[i].what, QString::fromLatin1(cases[i].what));
        EXPECT_EQ(got[i].existedAtStart, cases[i].existedAtStart);
        EXPECT_FALSE(entryExists(cases[i].path));
    }
    // Locked folders and a missing file are handled without asking the user anything.
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(ExecutorFixture, AnItemReplacedSinceTheListingIsKeptAndFails)
{
    const QString path = harness.home.writeFile("Library/Caches/id.foo", "old");
    const YbAppItemPtr item = related(path);
    // Moved aside (so its file number stays taken) and another file put in its place.
    ASSERT_TRUE(QFile::rename(path, harness.home.file("Library/Caches/moved")));
    harness.home.writeFile("Library/Caches/id.foo", "someone else's");

    auto reports = std::make_shared<RecordingDelegate>();
    // The return value and the report are two answers to the same question, and both must say that
    // the removal failed.
    EXPECT_FALSE(executor->removeTrahFile(item, reports->sink()));
    ASSERT_EQ(reports->reports().size(), 1);
    EXPECT_EQ(reports->reports().first().what, QStringLiteral("failed"));
    // Compares the content, since a check that the path exists could not tell the newcomer from
    // the old file.
    EXPECT_EQ(TempHome::readFileAt(path), QByteArray("someone else's"));
}

TEST_F(ExecutorFixture, ARelatedFileOutsideTheRulesIsRefusedBeforeAnyRemoval)
{
    // The home folder itself is never removed, though its owner could.
    YbAppItemPtr item = related(harness.home.path());
    // removeItem gives its outcome back directly, with no sink. The error's domain shows that the
    // refusal is GetAuthorization's own and not an error passed up from a system call.
    const YvbDeleteExecutor::ItemResult result = executor->removeItem(*item);
    EXPECT_FALSE(result.deleted);
    EXPECT_EQ(result.error.domain(), GetAuthorization::errorDomain);
    EXPECT_TRUE(QDir(harness.home.path()).exists());
}

TEST_F(ExecutorFixture, AFileInAFolderTheUserCannotWriteFailsAndKeepsItsModes)
{
    const QString folder = harness.home.makeDir("Library/Preferences/Locked");
    const QString file = harness.home.writeFile("Library/Preferences/Locked/id.foo.plist", "x");
    setMode(file, 0644);
    // Only root can change owners and switch to another user, so the test is skipped before it
    // tries either.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    ASSERT_TRUE(chownToNobody(harness.home.path()));
    // The child runs as nobody, who owns the home but not the folder (still root's or ours).
    const int status = runAsNobody([&] {
        // Root ignores folder permissions, so a child that is still root would prove nothing. The
        // exit codes tell the cases apart: 3 for still root, 1 for a wrong outcome, 0 for the
        // expected failure.
        if (getuid() == 0)
            return 3;
        auto reports = std::make_shared<RecordingDelegate>();
        const bool deleted = executor->removeTrahFile(related(file), reports->sink());
        // The outcome goes back as a status, because a gtest failure noted in the child would not
        // reach the parent's results.
        const auto got = reports->reports();
        if (deleted || got.size() != 1 || got.first().what != QStringLiteral("failed"))
            return 1;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(entryExists(file));
    // A deleter that loosens modes to get its work done has to put them back when the removal
    // fails.
    EXPECT_EQ(modeOf(file), mode_t(0644));
    // Masked to the nine permission bits, so a setgid bit that the folder may have inherited does
    // not matter.
    EXPECT_EQ(modeOf(folder) & 0777, mode_t(0755));
}

TEST_F(ExecutorFixture, ABundleGoesPlainlyAndAChangedBundleStays)
{
    const QString bundle = harness.home.writeFile("Applications/Foo.app/Contents/Info.plist", "<plist/>");
    Q_UNUSED(bundle);
    YbAppItemPtr item = RelatedAppFilesScanner::getAppItemWithFilePath(systemFiles(), harness.home.file("Applications/Foo.app"), 1);
    // Set by hand, since this test builds the record itself and the executor needs to see the item
    // as a bundle.
    item->isApplicationBundle = true;
    // An ordinary user cannot unlink Info.plist from a 0555 folder, so a bundle needs the same
    // care with modes as a related file.
    setMode(harness.home.file("Applications/Foo.app/Contents"), 0555);
    const YvbDeleteExecutor::ItemResult removed = executor->removeItem(*item);
    EXPECT_TRUE(removed.deleted);
    EXPECT_TRUE(removed.existedAtStart);
    EXPECT_FALSE(entryExists(harness.home.file("Applications/Foo.app")));

    harness.home.writeFile("Applications/Bar.app/Contents/Info.plist", "<plist/>");
    YbAppItemPtr listed = RelatedAppFilesScanner::getAppItemWithFilePath(systemFiles(), harness.home.file("Applications/Bar.app"), 1);
    listed->isApplicationBundle = true;
    // Renamed and not deleted: the old bundle keeps its file number, so the new Bar.app cannot be
    // given the same one and pass for it.
    ASSERT_TRUE(QDir().rename(harness.home.file("Applications/Bar.app"), harness.home.file("Applications/Moved.app")));
    harness.home.writeFile("Applications/Bar.app/Contents/Info.plist", "another");
    const YvbDeleteExecutor::ItemResult changed = executor->removeItem(*listed);
    EXPECT_FALSE(changed.deleted);
    EXPECT_EQ(TempHome::readFileAt(harness.home.file("Applications/Bar.app/Contents/Info.plist")), QByteArray("another"));
}

TEST_F(ExecutorFixture, TheRunGoesToItsEndAfterTheListenerIsGone)
{
    YbAppItemList items;
    for (const char* name : {"a", "b", "c"})
        items.append(related(harness.home.writeFile(QStringLiteral("Library/Caches/%1").arg(QLatin1String(name)), "x")));
    // A page's run: the executor on a worker, its end delivered to the page while the page lives.
    auto owner = std::make_unique<LifeToken>();
    // Shared with the completion closure, which may live as long as the worker's task and so must
    // not refer to a local of the test.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    owner->runInBackground(
        [executor = executor, items] {
            // This flag is never set, so nothing but the end of the list can finish the run.
            const std::atomic<bool> stop{false};
            return executor->run(items, stop, {});
        },
        [delivered](const YvbDeleteExecutor::Result&) { *delivered = true; });
    owner.reset(); // the owner is gone before the run starts
    // Taken before the reset below. Once it expires, the worker has dropped its closure, and so
    // the run is over.
    std::weak_ptr<YvbDeleteExecutor> executorAlive = executor;
    executor.reset(); // the worker keeps it alive

    QElapsedTimer timer;
    timer.start();
    // No events are handled in this loop, so a completion posted to the main thread stays queued.
    // Waiting here also keeps the deleter and the fixture home alive for as long as the worker
    // uses them.
    while (!executorAlive.expired() && timer.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_TRUE(executorAlive.expired());
    for (const YbAppItemPtr& item : items)
        EXPECT_FALSE(entryExists(item->path)) << qPrintable(item->path);
    // Gives a completion that was queued by mistake its chance to arrive before the flag is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(*delivered);
}

TEST_F(ExecutorFixture, ARunReportsInListOrderAndLeavesWhatComesAfterAStop)
{
    YbAppItemList items;
    for (const char* name : {"a", "b", "c", "d"})
        items.append(related(harness.home.writeFile(QStringLiteral("Library/Caches/%1").arg(QLatin1String(name)), "x")));
    ASSERT_TRUE(QFile::remove(items.at(1)->path)); // gone since the listing: deleted, nothing freed

    struct Case {
        int stopAfter; // reports before the stop is set; -1 never
        QStringList reports;
        qsizetype deleted;
        bool stopped;
    };
    // The two rows are one story over the same four files. The first run stops after a and b; b
    // was already gone, yet it counts, so deleted is 2. The second run gets what is left, c and d,
    // and is not stopped.
    const QList<Case> cases = {
        {2, {"a deleted 1", "b deleted 0"}, 2, true},
        {-1, {"c deleted 1", "d deleted 1"}, 2, false},
    };
    YbAppItemList left = items;
    for (const Case& c : cases) {
        // A fresh flag for each run; one left set by the first would stop the second before c.
        std::atomic<bool> stop{false};
        QStringList got;
        YvbDeleteExecutor::Sink sink;
        sink.deleted = [&](const YbAppItemPtr& item, bool existedAtStart) {
            got.append(QFileInfo(item->path).fileName() + (existedAtStart ? " deleted 1" : " deleted 0"));
            // The flag goes up inside the second report, so the executor has to look at it again
            // before it starts on the next item. A count never equals -1, so the second row lets
            // the run finish.
            if (got.size() == c.stopAfter)
                stop = true;
        };
        sink.failed = [&](const YbAppItemPtr& item) { got.append(QFileInfo(item->path).fileName() + " failed"); };
        const YvbDeleteExecutor::Result result = executor->run(left, stop, sink);
        EXPECT_EQ(got, c.reports);
        EXPECT_EQ(result.deleted, c.deleted);
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(result.stopped, c.stopped);
        // Drops as many items as were reported: a and b after the first run, and the rest after
        // the second, which leaves nothing for the check below.
        left = left.mid(c.reports.size());
        for (const YbAppItemPtr& item : left)
            EXPECT_TRUE(entryExists(item->path)) << qPrintable(item->path); // after a stop, untouched
    }
    for (const YbAppItemPtr& item : items)
        EXPECT_FALSE(entryExists(item->path)) << qPrintable(item->path);
}
