// An uninstall on the Mac-shaped disk, as the user "demo": the related files of an application,
// their removal by the delete executor and the end message the related-files window shows.

#include "Platform/BackgroundWork.h"
#include "Platform/Dispatch.h"
#include "Platform/FileOperations.h"
#include "Platform/PropertyList.h"
#include "Program/ProgramServices.h"
#include "Public/CommUti.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "RightView/Uninstall/Tool/UninstallDeleteProgress.h"
#include "RightView/Uninstall/Tool/UninstallItemWalker.h"
#include "RightView/Uninstall/Tool/YvbDeleteExecutor.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>

namespace {

// Runs the uninstall path against real files: RelatedAppFilesScanner turns an application's path
// into a list of items, YvbDeleteExecutor removes them on a worker, and UninstallDeleteProgress
// turns the reports into counts and an end message. The tests then look at the disk itself to see
// what went and what stayed. The last test needs no deletion; it checks which bundles
// UninstallItemWalker finds. Nothing here puts back what a test removes, and several tests need
// the same Quillpad bundle, so each has to start from a fresh disk.
bool entryExists(const QString& path)
{
    struct stat st {};
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Replaces whatever answers the file held before. The assertions only leave this helper, so a
// failure here is recorded but the calling test runs on.
void answerPrompts(const QByteArray& answers)
{
    QFile file(QStringLiteral("/run/macroot/agent/answers"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(answers), answers.size());
}

// Counts the reports as the related-files window does, once the run is over.
class Counter
{
public:
    // The number of items is set before the first report can arrive.
    explicit Counter(qsizetype count) { m_progress.start(count); }
    // Both callbacks capture this, so the Counter has to outlive each run that uses the sink.
    // uninstall() ensures that by letting the worker's closure share ownership of it.
    YvbDeleteExecutor::Sink sink()
    {
        YvbDeleteExecutor::Sink sink;
        sink.deleted = [this](const YbAppItemPtr& item, bool existedAtStart) {
            // Reports come from the run on the worker while progress() is called from the test's
            // thread, so both take the same mutex.
            std::lock_guard lock(m_mutex);
            m_progress.report(item, true, existedAtStart);
        };
        sink.failed = [this](const YbAppItemPtr& item) {
            std::lock_guard lock(m_mutex);
            m_progress.report(item, false, false);
        };
        return sink;
    }
    UninstallDeleteProgress progress()
    {
        std::lock_guard lock(m_mutex);
        // The copy is made while the lock is still held, so the caller gets a consistent state
        // that later reports can't change.
        return m_progress;
    }

private:
    std::mutex m_mutex;
    UninstallDeleteProgress m_progress;
};

// Uninstalls what the scanner finds for the bundle and answers the count of its reports.
UninstallDeleteProgress uninstall(const YbAppItemList& items)
{
    // Declared before the program, which is built with a pointer to it, and therefore destroyed
    // after it.
    InstalledAlertPresenter alerts; // the test's fake answers
    const ProgramServices program(platformWith({.alerts = &alerts}));
    auto counter = std::make_shared<Counter>(items.size());
    auto executor = std::make_shared<YvbDeleteExecutor>(YvbDeleteExecutorServices::from(program.services()));
    // Lets the loop below see the end of the run without keeping the executor alive: it expires
    // once the last owner has let go.
    std::weak_ptr<YvbDeleteExecutor> running = executor;
    // As the page runs it: on a worker, its end handed back to the main thread.
    LifeToken life;
    life.runInBackground(
        [executor, items, counter] {
            // Stays false, so the run is never cancelled and has to reach its own end.
            const std::atomic<bool> stop{false};
            return executor->run(items, stop, counter->sink());
        },
        [](const YvbDeleteExecutor::Result&) {});
    // Drops this function's own reference. Without it the weak pointer could not expire and the
    // loop would always last the full 30 seconds.
    executor.reset();
    QElapsedTimer timer;
    timer.start();
    // The events have to be processed here because the end of the run is handed back to this
    // thread. After 30 seconds the wait gives up, and the expectation below reports it instead of
    // the test hanging.
    while (!running.expired() && timer.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(running.expired());
    return counter->progress();
}

// Gives one "path size" string for each item, such as "/Users/demo/Library/Logs/Quillpad 8.00 KB".
// Sorting makes the comparison independent of the order in which the scanner found them.
QStringList pathsOf(const YbAppItemList& items)
{
    QStringList paths;
    for (const YbAppItemPtr& item : items)
        paths.append(item->path + QLatin1Char(' ') + item->size());
    paths.sort();
    return paths;
}

} // namespace

TEST(Uninstall, QuillpadGoesWithItsRelatedFilesAndNothingElse)
{
    FakeAlertPresenter alerts;
    const std::optional<YbAppItemList> items =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), QStringLiteral("/Applications/Quillpad.app"));
    ASSERT_TRUE(items);
    // Guards the first() calls below, which need a list with at least one item.
    ASSERT_FALSE(items->isEmpty());
    EXPECT_EQ(items->first()->path, QStringLiteral("/Applications/Quillpad.app"));
    EXPECT_TRUE(items->first()->isApplicationBundle);
    // mid(1) leaves out the bundle itself, which was checked just above as the first item.
    EXPECT_EQ(pathsOf(items->mid(1)), QStringList({"/Users/demo/Library/Caches/io.quillpad.mac 96.00 KB",
                                                    "/Users/demo/Library/Logs/Quillpad 8.00 KB"}));

    const UninstallDeleteProgress progress = uninstall(*items);
    // The bundle and its two related items.
    EXPECT_EQ(progress.deleteCount(), 3);
    EXPECT_EQ(progress.failedCount(), 0);
    EXPECT_EQ(progress.endMessage(), UninstallDeleteProgress::successMessage(
                                         RelatedAppFilesScanner::sizeOfRelatedItems(*items)));

    for (const YbAppItemPtr& item : *items)
        EXPECT_FALSE(entryExists(item->path)) << qPrintable(item->path);
    // What only looks like it stays: the crash report, the build folder's copy, the sync agent.
    for (const char* kept : {"/Library/Logs/DiagnosticReports/Quillpad_2024-05-02-101512.crash",
                             "/Users/demo/Library/Developer/Xcode/DerivedData/Quillpad-bfqlhq/Build/Products/Debug/Quillpad.app",
                             "/Users/demo/Library/LaunchAgents/io.quillpad.sync.agent.plist", "/Users/demo/Library/Logs",
                             "/Users/demo/Library/Caches", "/Applications"})
        EXPECT_TRUE(entryExists(QString::fromLatin1(kept))) << kept;
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST(Uninstall, AFolderTheUserCannotEmptyStaysAndTheEndMessageSaysSo)
{
    // Has to be written before the uninstall starts.
    answerPrompts("cancel cancel cancel cancel");
    FakeAlertPresenter alerts;
    const std::optional<YbAppItemList> items =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), QStringLiteral("/Applications/Tallyho.app"));
    ASSERT_TRUE(items);
    EXPECT_EQ(pathsOf(items->mid(1)),
              QStringList({"/Users/demo/Library/Application Support/Tallyho 4.01 KB",
                           "/Users/demo/Library/Preferences/com.tallyho.mac.plist 1.00 KB"}));

    const UninstallDeleteProgress progress = uninstall(*items);
    // The count includes the item that failed: bundle, support folder and preferences make three
    // reports, and the support folder is the one of them that fails.
    EXPECT_EQ(progress.deleteCount(), 3);
    EXPECT_EQ(progress.failedCount(), 1);
    EXPECT_TRUE(progress.endMessage().contains(QStringLiteral("1项未能删除"))) << qPrintable(progress.endMessage());

    EXPECT_FALSE(entryExists(QStringLiteral("/Applications/Tallyho.app")));
    EXPECT_FALSE(entryExists(QStringLiteral("/Users/demo/Library/Preferences/com.tallyho.mac.plist")));
    // The failed folder is still emptied as far as possible: counts.db goes, while the file below
    // Locked stays.
    EXPECT_FALSE(entryExists(QStringLiteral("/Users/demo/Library/Application Support/Tallyho/counts.db")));
    EXPECT_TRUE(entryExists(QStringLiteral("/Users/demo/Library/Application Support/Tallyho/Locked/root.db")));
}

TEST(Uninstall, AHelperInsideTheBundleRemovedBeforeItCountsAsGone)
{
    FakeAlertPresenter alerts;
    const QString helper = QStringLiteral("/Applications/Quillpad.app/Contents/MacOS/Quillpad Helper.app");
    ASSERT_TRUE(QDir().mkpath(helper + QStringLiteral("/Contents")));
    // Gives the new folder a name and an identifier of its own, different from those of the main
    // bundle.
    ASSERT_TRUE(PropertyList::writeFile(helper + QStringLiteral("/Contents/Info.plist"),
                                        QVariantMap{{"CFBundleName", "Quillpad Helper"},
                                                    {"CFBundleIdentifier", "io.quillpad.helper"}}));
    const std::optional<YbAppItemList> items =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), QStringLiteral("/Applications/Quillpad.app"));
    ASSERT_TRUE(items);
    // at(1) below needs a second item.
    ASSERT_GE(items->size(), 2);
    EXPECT_EQ(items->at(1)->path, helper);

    // The main bundle goes first, and the helper with it.
    const UninstallDeleteProgress progress = uninstall(*items);
    // The helper is already gone when its turn comes, yet it adds to the deleted count and not to
    // the failures.
    EXPECT_EQ(progress.deleteCount(), items->size());
    EXPECT_EQ(progress.failedCount(), 0);
    EXPECT_EQ(progress.endMessage(), UninstallDeleteProgress::successMessage(
                                         CommUti::convertVolSpace(progress.totalSize())));
    EXPECT_FALSE(entryExists(QStringLiteral("/Applications/Quillpad.app")));
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST(Uninstall, TheApplicationWalkStaysOnTheDiskItWalks)
{
    // A link to the whole disk in the home's Applications folder, one to the kernel's process
    // table in Downloads.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/Users/demo/Applications")));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/Users/demo/Downloads")));
    // Followed, this link would lead the walk back to /Applications by a second path, and through
    // its own folder again.
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), QStringLiteral("/Users/demo/Applications/everything")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), QStringLiteral("/Users/demo/Downloads/proc")));

    const QStringList folders = CommUti::applicationPaths();
    UninstallItemWalker walker(systemFiles(), systemPathFileSystem());
    QStringList found;
    for (const QString& folder : folders)
        walker.applicationsInPath(folder, folders, [&](const YbAppItemPtr& record) { found.append(record->path); });
    found.sort();
    // The exact list shows that each bundle is found once, under its real path, with nothing
    // reached through either link.
    EXPECT_EQ(found, QStringList({"/Applications/Chromium.app", "/Applications/Lumen Notes.app",
                                  "/Applications/Orbit Player.app", "/Applications/Quillpad.app",
                                  "/Applications/Tallyho.app"}));
}
