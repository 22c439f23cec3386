// Which running applications the clean closes, and the close–wait–kill sequence on real processes.

#include "support/BrowserHarness.h"

#include "RightView/Brower/Tool/BrowserCleaner.h"
#include "RightView/Brower/Tool/BrowserScanner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// A row with no categories, enough for matching and closing. The state is 0 for unchecked, 1 for
// checked and 2 for partly checked; an empty application or identifier means it is not known.
BrowerObjPtr entry(const QString& browserName, const QString& application, const QString& identifier, qint32 state)
{
    auto record = std::make_shared<BrowerObj>();
    record->name = browserName + " - Default";
    record->browserName = browserName;
    record->applicationPath = application;
    record->bundleIdentifier = identifier;
    record->isSelect = state;
    return record;
}

// A process that ends on SIGTERM, or one that lets SIGTERM pass.
std::unique_ptr<QProcess> startHelper(bool ignoresTerm)
{
    auto process = std::make_unique<QProcess>();
    // With exec the shell becomes the sleep, so the signal reaches the process whose id is known.
    // The other shell has to stay alive to hold its trap, and its sleeps are short so that none
    // outlives it for long once it is killed.
    process->start("/bin/sh", {"-c", ignoresTerm ? "trap '' TERM; echo ready; while :; do sleep 0.05; done" : "exec sleep 30"});
    process->waitForStarted();
    // A SIGTERM that arrived before the trap was set would end the shell, and the helper would no
    // longer be the stubborn one.
    if (ignoresTerm)
        process->waitForReadyRead(); // the trap is set
    return process;
}

// The identifier stays empty, so these applications are matched by bundle. The start time goes
// with the process id because ids are reused and the id alone does not name a process for good.
RunningApplication runningAs(const QProcess& process, const QString& name, const QString& bundle)
{
    return RunningApplication("", bundle, name, process.processId(), ProcessHandle::startTimeOf(process.processId()));
}

// Two browsers running as the harness lists them: a Firefox that ends on SIGTERM and a Chrome that
// lets it pass; entries() are their rows, both chosen.
struct TwoBrowsers {
    // Both helpers are already running here, since members are initialised before the
    // constructor's body.
    TwoBrowsers()
    {
        harness.running.setApplications({runningAs(*polite, "Firefox", "/Applications/Firefox.app"),
                                         runningAs(*stubborn, "Google Chrome", "/Applications/Google Chrome.app")});
    }
    static BrowerObjList entries()
    {
        return {entry("Firefox", "/Applications/Firefox.app", "", 1),
                entry("Google Chrome", "/Applications/Google Chrome.app", "", 1)};
    }

    BrowserHarness harness;
    // A QProcess destroyed while running kills its process, so a failed assertion leaves no helper
    // behind.
    const std::unique_ptr<QProcess> polite = startHelper(false);
    const std::unique_ptr<QProcess> stubborn = startHelper(true);
};

} // namespace

// Once the bundle or identifier is known, an equal name is not enough, or another program of that
// name would be closed. When only the name is known it has to be equal: neither "Google" nor
// "Google Chrome Helper" matches "Google Chrome".
TEST(BrowserCloseTest, ABrowserIsMatchedByItsBundleOrIdentifierAndByItsNameOnlyWhenNeitherIsKnown)
{
    const BrowerObjPtr chrome = entry("Google Chrome", "/Applications/Google Chrome.app", "com.google.Chrome", 1);
    const BrowerObjPtr withoutIdentifier = entry("Google Chrome", "/Applications/Google Chrome.app", "", 1);
    const BrowerObjPtr nameOnly = entry("Google Chrome", "", "", 1);
    const struct {
        const char* name;
        // A reference, so the three entries above have to outlive the table.
        const BrowerObjPtr& entry;
        RunningApplication application;
        bool matches;
    } cases[] = {
        {"the same bundle", chrome, RunningApplication("", "/Applications/Google Chrome.app/", "Chrome"), true},
        {"the same identifier", chrome, RunningApplication("com.google.Chrome", "/Other/Chrome.app", "Chrome"), true},
        {"the full name elsewhere", chrome, RunningApplication("", "/Other/Google Chrome.app", "Google Chrome"), false},
        {"the full name and another identifier", chrome,
         RunningApplication("com.example.tool", "/Other/Google Chrome.app", "Google Chrome"), false},
        {"the full name elsewhere, no identifier known", withoutIdentifier,
         RunningApplication("", "/Other/Google Chrome.app", "Google Chrome"), false},
        {"the full name, nothing else known", nameOnly, RunningApplication("", "/Other/Google Chrome.app", "Google Chrome"), true},
        {"a beginning of the name", nameOnly, RunningApplication("", "/Other/Google.app", "Google"), false},
        {"an empty name", nameOnly, RunningApplication("", "/Other/.app", ""), false},
        {"a longer name", nameOnly,
         RunningApplication("com.google.Chrome.helper", "/x/Google Chrome Helper.app", "Google Chrome Helper"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserCleaner::isBrowserOfEntry(c.application, *c.entry), c.matches) << c.name;
}

TEST(BrowserCloseTest, OnlyTheBrowsersOfCheckedEntriesAreClosedEachOnce)
{
    BrowserHarness harness;
    const std::unique_ptr<QProcess> chrome = startHelper(false);
    const std::unique_ptr<QProcess> firefox = startHelper(false);
    // The last two carry the test's own process id and id 1, which must not end up in the list.
    // "Google" is only the beginning of a chosen name, and "Init.app" has the right name but
    // another bundle than the entry.
    harness.running.setApplications({runningAs(*chrome, "Google Chrome", "/Applications/Google Chrome.app"),
                                     runningAs(*firefox, "Firefox", "/Applications/Firefox.app"),
                                     RunningApplication("", "/Applications/Google.app", "Google", getpid()),
                                     RunningApplication("", "/Applications/Init.app", "Google Chrome", 1)});
    // Two Chrome entries, one checked and one partly checked, stand for two profiles of one
    // running browser. They must yield a single process; Firefox is unchecked and stays out.
    const BrowerObjList entries{entry("Google Chrome", "/Applications/Google Chrome.app", "", 1),
                                entry("Google Chrome", "/Applications/Google Chrome.app", "", 2),
                                entry("Firefox", "/Applications/Firefox.app", "", 0)};
    const QList<BrowserProcess> toClose = BrowserCleaner(harness.services()).browsersToClose(entries);
    ASSERT_EQ(toClose.size(), 1);
    EXPECT_EQ(toClose.first().application.name, "Google Chrome");
    EXPECT_EQ(toClose.first().process->pid(), chrome->processId());
    EXPECT_EQ(BrowserProcess::namesText(toClose), "Google Chrome");
}

TEST(BrowserCloseTest, TheScanAsksToCloseBrowsersByTheirNames)
{
    // The names follow no common beginning rule: "Microsoft Edge Beta" counts while "Google Chrome
    // Canary" does not. Case matters as well, as the two spellings of Opera show.
    const struct {
        const char* name;
        bool running;
    } cases[] = {{"Safari Technology Preview", true}, {"Google Chrome", true},  {"Google Chrome Canary", false},
                 {"Microsoft Edge Beta", true},       {"Chromium", true},       {"Firefox Nightly", false},
                 {"QQ Browser", true},                {"Opera", true},          {"opera", false}};
    for (const auto& c : cases)
        EXPECT_EQ(BrowserScanner::isRunningBrowserName(c.name), c.running) << c.name;
}

TEST(BrowserCloseTest, ABrowserThatIgnoresTheRequestIsKilledAfterTheWait)
{
    TwoBrowsers browsers;
    const std::unique_ptr<QProcess>& polite = browsers.polite;
    const std::unique_ptr<QProcess>& stubborn = browsers.stubborn;
    BrowserCleanerServices services = browsers.harness.services();
    int slices = 0;
    // Stands in for the event loop and really sleeps, so the waiting times pass. The bound of 200
    // ms keeps each slice short, so that the end of a process is noticed soon.
    services.runMainLoop = [&](int ms) {
        ++slices;
        EXPECT_LE(ms, 200);
        QThread::msleep(ulong(ms));
    };
    BrowserCleaner cleaner(services);
    const QList<BrowserProcess> toClose = cleaner.browsersToClose(TwoBrowsers::entries());
    ASSERT_EQ(toClose.size(), 2);

    QElapsedTimer timer;
    timer.start();
    // Up to 600 ms for the browsers to end on SIGTERM, then up to 3000 ms after SIGKILL for those
    // that are left.
    const QList<BrowserProcess> left = cleaner.closeBrowsers(toClose, 600, 3000);
    const qint64 elapsed = timer.elapsed();
    EXPECT_TRUE(left.isEmpty());
    EXPECT_GE(elapsed, 600);  // the stubborn one was given its time
    EXPECT_LT(elapsed, 3000); // and ended by SIGKILL without the whole second wait
    // The first wait alone needs this many: 600 ms in slices of at most 200 ms.
    EXPECT_GE(slices, 3);
    polite->waitForFinished();
    stubborn->waitForFinished();
    // QProcess reports any end by a signal as a crash, so this holds for SIGTERM as well as for
    // SIGKILL.
    EXPECT_EQ(polite->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(stubborn->exitStatus(), QProcess::CrashExit);
}

TEST(BrowserCloseTest, EverySignalGoesThroughTheEnginesSender)
{
    TwoBrowsers browsers;
    const std::unique_ptr<QProcess>& polite = browsers.polite;
    const std::unique_ptr<QProcess>& stubborn = browsers.stubborn;
    BrowserCleanerServices services = browsers.harness.services();
    QList<QPair<qint64, int>> asked;
    // Records each request and delivers nothing. Had the cleaner a second way to send signals, the
    // helpers would end and the state checks below would fail.
    services.sendSignal = [&](const ProcessHandle& process, int signal) {
        asked.append({process.pid(), signal});
        return EPERM; // the sender refuses: nothing may reach the browsers another way
    };
    BrowserCleaner cleaner(services);
    const QList<BrowserProcess> toClose = cleaner.browsersToClose(TwoBrowsers::entries());
    ASSERT_EQ(toClose.size(), 2);

    const QList<BrowserProcess> left = cleaner.closeBrowsers(toClose, 200, 200);
    // Browsers that could not be ended are handed back, so the caller can treat them as still
    // running.
    EXPECT_EQ(left.size(), 2);
    EXPECT_EQ(polite->state(), QProcess::Running);
    EXPECT_EQ(stubborn->state(), QProcess::Running);
    const qint64 firefox = polite->processId();
    const qint64 chrome = stubborn->processId();
    // All browsers are asked first and only after the wait are the remaining ones killed. The
    // refused SIGTERM does not keep the SIGKILL from being tried.
    EXPECT_EQ(asked, (QList<QPair<qint64, int>>{{firefox, SIGTERM}, {chrome, SIGTERM}, {firefox, SIGKILL}, {chrome, SIGKILL}}));
    // Ended through QProcess itself, because the replaced sender lets no signal through.
    polite->kill();
    stubborn->kill();
    polite->waitForFinished();
    stubborn->waitForFinished();
}

TEST(BrowserCloseTest, AProcessThatEndedIsNeverSignalledAgain)
{
    BrowserHarness harness;
    const std::unique_ptr<QProcess> helper = startHelper(false);
    // Taken while the helper runs, since its process id and start time can no longer be read once
    // it has finished.
    const RunningApplication application = runningAs(*helper, "Firefox", "/Applications/Firefox.app");
    helper->kill();
    // Waiting also collects the ended child, after which the system may give its id to another
    // process.
    helper->waitForFinished();
    // Whatever has that id now is another process: it is not taken.
    EXPECT_FALSE(BrowserProcess::pin(application));
}
