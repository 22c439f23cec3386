/*
 * Runs the update window's controller against a loopback HTTP server and checks which of its four
 * state views ends up shown and with what text. Tests of the check put a link into the resource
 * table, build a controller and call window(), then wait for the progress view to hide. Tests of
 * layout and text skip the network and hand a list straight to whatIsNewVersionDiff(). Order
 * matters in the first kind: the link and the reachability override have to be in place before the
 * window is opened.
 */
#include "About/UpdateWindowController.h"
#include "Public/TextImageButton.h"
#include "Shell/ShellFixture.h"
#include "support/LoopbackHttpServer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

QByteArray releaseList(const QVariantMap& list) { return PropertyList::toXml(list); }

class UpdateWindowTest : public ShellTest
{
protected:
    // Serves the release list from a local server and makes it the "IniURL" link.
    void serveReleaseList(const QVariantMap& list)
    {
        // ASSERT macros need a function that returns void, and a failure returns from this helper
        // only: the calling test would run on with no link written.
        ASSERT_TRUE(server.isListening());
        server.setAnswerBody(releaseList(list));
        writeResourceTable({{QStringLiteral("IniURL"), server.baseUrl() + QStringLiteral("/release.plist")}});
    }

    // The state view the window shows once the check has ended.
    QWidget* shownState(UpdateWindowController& controller)
    {
        const QList<QWidget*> states{controller.checkProgressView(), controller.noNetworkView(),
                                     controller.noUpdateView(), controller.haveUpdateView()};
        QWidget* shown = nullptr;
        // The outcome arrives through the event loop, so it has to be spun here. isHidden() reads
        // the view's own flag, while isVisible() would also be false for a view whose window is
        // not on screen.
        spinUntil([&] { return controller.checkProgressView()->isHidden(); });
        for (QWidget* state : states) {
            if (!state->isHidden()) {
                // An EXPECT, because ASSERT cannot be used in a function that returns a value.
                // With two views shown the failure is recorded and the later one is returned; with
                // none shown the result is null, which fails the caller's comparison.
                EXPECT_EQ(shown, nullptr) << "two state views are shown";
                shown = state;
            }
        }
        return shown;
    }

    // The rows of the release notes, top to bottom.
    static QList<QLabel*> noteRows(UpdateWindowController& controller)
    {
        // Direct children only, so that labels nested deeper are not counted as rows.
        // findChildren() knows nothing of positions, hence the sort by y.
        QList<QLabel*> rows = controller.showVersionScrollView()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        std::sort(rows.begin(), rows.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        return rows;
    }

    // GoogleTest builds a new fixture for each test, so request counts do not carry over from one
    // test to the next.
    LoopbackHttpServer server;
};

} // namespace

TEST_F(UpdateWindowTest, NewerReleaseShowsItsVersionAndNotes)
{
    // 121 counts as newer: the next test has 120 as the same release. The numbered keys are the
    // notes, and each row's text is the key, a dot and the note, so key 1 gives a row that starts
    // with "1.".
    serveReleaseList({{QStringLiteral("VersionCheck"), 121},
                      {QStringLiteral("Version"), QStringLiteral("2.0.1")},
                      {QStringLiteral("1"), QStringLiteral("更快的扫描")},
                      {QStringLiteral("2"), QStringLiteral("修复了已知问题")}});
    UpdateWindowController controller(network, workspace, defaults);
    controller.window();

    // This waits for the check to end, so it has to come before the labels and the request log are
    // read.
    ASSERT_EQ(shownState(controller), controller.haveUpdateView());
    EXPECT_EQ(controller.versionLabel()->text(), QStringLiteral("新版本2.0.1:"));
    EXPECT_EQ(controller.titleLable()->text(), QStringLiteral("2.0.1已经发布。"));
    const QList<QLabel*> rows = noteRows(controller);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("1.更快的扫描"));
    EXPECT_EQ(rows[1]->text(), QStringLiteral("2.修复了已知问题"));
    ASSERT_EQ(server.requestLines().size(), 1);
    EXPECT_EQ(server.requestLines().first(), QStringLiteral("GET /release.plist HTTP/1.1"));

    // The window is kept: opening it again shows the same result and fetches nothing.
    EXPECT_EQ(controller.window(), controller.window());
    // A second fetch would need some time to reach the server; counting at once could miss it.
    spinFor(100);
    EXPECT_EQ(server.requestLines().size(), 1);
    EXPECT_FALSE(controller.haveUpdateView()->isHidden());
}

TEST_F(UpdateWindowTest, SameReleaseOrAListThatCannotBeFetchedShowsNoUpdate)
{
    struct Case {
        const char* what;
        QByteArray body; // empty: nobody listens at the link
    };
    // The comparison goes by VersionCheck, not by the version text: 120 and 119 are not newer, and
    // "9.0" without a number is no update either. Broken answers and a refused connection end in
    // the same view, since the no-network view is for missing reachability.
    const Case cases[] = {
        {"same release", releaseList({{QStringLiteral("VersionCheck"), 120}, {QStringLiteral("Version"), QStringLiteral("2.0")}})},
        {"older release", releaseList({{QStringLiteral("VersionCheck"), 119}})},
        {"no release number", releaseList({{QStringLiteral("Version"), QStringLiteral("9.0")}})},
        {"not a property list", QByteArray("<html>not found</html>")},
        {"a list that is not a dictionary", PropertyList::toXml(QVariantList{121})},
        {"server unreachable", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<LoopbackHttpServer> gone;
        if (c.body.isEmpty()) {
            // A port that was just free and has nobody listening on it any more.
            gone = std::make_unique<LoopbackHttpServer>();
            // The link has to be taken while the server still exists; the reset then frees the
            // port.
            const QString link = gone->baseUrl() + QStringLiteral("/release.plist");
            gone.reset();
            writeResourceTable({{QStringLiteral("IniURL"), link}});
        } else {
            server.setAnswerBody(c.body);
            writeResourceTable({{QStringLiteral("IniURL"), server.baseUrl() + QStringLiteral("/release.plist")}});
        }
        // A new controller for each case, because a window that is already open keeps its first
        // result.
        UpdateWindowController controller(network, workspace, defaults);
        controller.window();
        EXPECT_EQ(shownState(controller), controller.noUpdateView());
    }
}

TEST_F(UpdateWindowTest, WithoutNetworkNothingIsFetchedAndTheCloseButtonEndsTheModalRun)
{
    serveReleaseList({{QStringLiteral("VersionCheck"), 121}});
    // The server could answer, so the empty request log below shows that reachability is asked
    // before anything is fetched.
    NetworkReachability::setOverride(false);
    UpdateWindowController controller(network, workspace, defaults);
    controller.window();
    ASSERT_EQ(shownState(controller), controller.noNetworkView());
    EXPECT_TRUE(server.requestLines().isEmpty());

    // runModal() blocks until the run ends, so the click has to be queued beforehand; it fires
    // once the modal event loop is running.
    QTimer::singleShot(0, [&] { controller.noNetClose()->click(); });
    controller.runModal();
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST_F(UpdateWindowTest, TheCheckWaitsOnTheProgramsQueueAndItsAnswerComesBackThere)
{
    // A release list that does not come: the check waits for it as work of the program's queue,
    // which the program waits for before it ends.
    auto silent = std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Mode::NeverAnswer);
    writeResourceTable({{QStringLiteral("IniURL"), silent->baseUrl() + QStringLiteral("/release.plist")}});
    UpdateWindowController controller(network, workspace, defaults);
    controller.window();
    // Once the request has arrived, the check is known to be waiting for its answer, so the next
    // two expectations do not race with its start.
    ASSERT_TRUE(silent->waitForRequests(1, 5000));
    // At least one, since other work may be running on the global pool as well.
    EXPECT_GE(QThreadPool::globalInstance()->activeThreadCount(), 1);
    EXPECT_TRUE(controller.noUpdateView()->isHidden());

    silent.reset(); // the connection closes without a list
    // waitForDone() blocks this thread without running its event loop. The worker's answer is
    // therefore still queued when it returns, and the view changes only in processEvents().
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.noUpdateView()->isHidden());
    EXPECT_TRUE(controller.checkProgressView()->isHidden());
}

TEST_F(UpdateWindowTest, ReleaseListOnlyFromHttpsOrThisMachine)
{
    struct Case {
        const char* url;
        bool accepted;
    };
    // Plain http passes here for loopback hosts, and the whole host has to match:
    // 127.0.0.1.example.com begins like a loopback address but names another machine. The last
    // entry has no scheme at all.
    const Case cases[] = {
        {"https://www.velmora.com/release.plist", true},
        {"http://127.0.0.1:8080/release.plist", true},
        {"http://localhost/release.plist", true},
        {"http://[::1]:8080/release.plist", true},
        {"http://www.velmora.com/release.plist", false},
        {"http://127.0.0.1.example.com/release.plist", false},
        {"ftp://www.velmora.com/release.plist", false},
        {"file:///etc/release.plist", false},
        {"release.plist", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateWindowController::isAcceptableReleaseListUrl(QUrl(QString::fromLatin1(c.url))), c.accepted)
            << c.url;

    // An http link to another host is never fetched.
    writeResourceTable({{QStringLiteral("IniURL"), QStringLiteral("http://www.velmora.com/release.plist")}});
    EXPECT_FALSE(UpdateWindowController::fetchReleaseList(network, defaults));
}

TEST_F(UpdateWindowTest, ReleaseNotesFillABoxAtLeast150HighWithRowsFromTheTop)
{
    UpdateWindowController controller(network, workspace, defaults);
    QFont measureFont = QApplication::font();
    measureFont.setPixelSize(10);
    const QString longNote = QString(60, QChar(u'长')) + QStringLiteral(" 这是一条很长的说明，需要折成好几行才能放下。");
    // Measured at 10 pixels and a width of 200, although the rows are 368 wide. Both values have
    // to agree with what the controller measures with, or the expected heights drift from the real
    // ones.
    const double longHeight = UpdateWindowController::heightForStringDrawing(longNote, measureFont, 200);
    // Makes sure the note really wraps; otherwise the tall case would test nothing new.
    ASSERT_GT(longHeight, 30);

    struct Case {
        const char* what;
        QVariantMap notes;
        double boxHeight;
        QStringList rows;
        QList<double> rowHeights;
    };
    // Three short rows take 75 of the minimum 150. If the long note measured 140, the box would be
    // max(150, 30 + 140) = 170 and the rows would fill 165. With keys 1 and 3 there are two notes
    // and the rows stop at 2, so "2." is empty and "c" is not shown. A key 2 holding a number
    // gives no row, yet "d" keeps its 4.
    const Case cases[] = {
        {"three short notes",
         {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), QStringLiteral("b")},
          {QStringLiteral("3"), QStringLiteral("c")}},
         150,
         {QStringLiteral("1.a"), QStringLiteral("2.b"), QStringLiteral("3.c")},
         {25, 25, 25}},
        {"a note taller than the minimum",
         {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), longNote}},
         std::max(150.0, 30 + longHeight),
         {QStringLiteral("1.a"), QStringLiteral("2.") + longNote},
         {25, longHeight}},
        {"values that are not text are left out",
         {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), 42},
          {QStringLiteral("3"), QVariantMap{{QStringLiteral("x"), 1}}}, {QStringLiteral("4"), QStringLiteral("d")}},
         150,
         {QStringLiteral("1.a"), QStringLiteral("4.d")},
         {25, 25}},
        {"a gap in the numbering gives an empty row",
         {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("3"), QStringLiteral("c")}},
         150,
         {QStringLiteral("1.a"), QStringLiteral("2.")},
         {25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap list = c.notes;
        list.insert(QStringLiteral("VersionCheck"), 121);
        list.insert(QStringLiteral("Version"), QStringLiteral("2.0"));
        // The view changes within this call, so no spinning is needed. One controller serves all
        // cases: rows left over from the case before would break the count below.
        controller.whatIsNewVersionDiff(list);

        ASSERT_FALSE(controller.haveUpdateView()->isHidden());
        EXPECT_EQ(controller.showVersionScrollView()->height(), int(c.boxHeight));
        const QList<QLabel*> rows = noteRows(controller);
        ASSERT_EQ(rows.size(), c.rows.size());
        // Heights are summed as doubles and truncated only for the comparison. Three short notes
        // start at 0, 25 and 50.
        double top = 0;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->text(), c.rows[i]);
            EXPECT_EQ(rows[i]->geometry(), QRect(0, int(top), 368, int(c.rowHeights[i])));
            top += c.rowHeights[i];
        }
    }
}

TEST_F(UpdateWindowTest, RemoteTextIsShownAsPlainText)
{
    UpdateWindowController controller(network, workspace, defaults);
    const QString markup = QStringLiteral("<b>粗体</b><img src=\"http://example.com/x.png\">");
    controller.whatIsNewVersionDiff(QVariantMap{{QStringLiteral("VersionCheck"), 121},
                                                {QStringLiteral("Version"), QStringLiteral("<i>3</i>")},
                                                {QStringLiteral("1"), markup}});
    // text() returns the raw string in any format, so the format check is what proves that the
    // markup is not rendered.
    EXPECT_EQ(controller.versionLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(controller.versionLabel()->text(), QStringLiteral("新版本<i>3</i>:"));
    EXPECT_EQ(controller.titleLable()->textFormat(), Qt::PlainText);
    const QList<QLabel*> rows = noteRows(controller);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("1.") + markup);
    // The tool tip is rich text that shows the markup literally.
    QTextDocument tip;
    // Parsing the tip as HTML gives the markup back only if it was escaped; unescaped tags would
    // vanish from the plain text. The tip holds the note without its "1." prefix.
    tip.setHtml(rows[0]->toolTip());
    EXPECT_EQ(tip.toPlainText(), markup);

    // A version that is not text reads as empty.
    controller.whatIsNewVersionDiff(QVariantMap{{QStringLiteral("VersionCheck"), 121}, {QStringLiteral("Version"), 3}});
    EXPECT_EQ(controller.versionLabel()->text(), QStringLiteral("新版本:"));
    EXPECT_EQ(controller.titleLable()->text(), QStringLiteral("已经发布。"));
}

TEST_F(UpdateWindowTest, DownloadLinkOpensTheUpdatePage)
{
    UpdateWindowController controller(network, workspace, defaults);
    controller.whatIsNewVersionDiff(QVariantMap{{QStringLiteral("VersionCheck"), 121}});
    controller.updateClickHereAction();
    // The list handed in carries no link, so the address does not come from it. Comparing with a
    // list of one also shows that the page is opened just once.
    EXPECT_EQ(workspace.opened(), QList<QUrl>{QUrl(QStringLiteral("https://www.velmora.com/download"))});
}
