/*
 * Checks the addresses of the usage and install reports and the requests that reach a server.
 * Counts logged on the tracker become a JSON note, percent-encoded into the query of a GET whose
 * host comes from a stored setting. The sending tests point that setting at a loopback server and
 * prepare the machine id and counters first, then send and compare the request lines the server
 * recorded. The address tests need no server.
 */
#include "Platform/HttpClient.h"
#include "Platform/UserDefaults.h"
#include "Public/PzFeatureTracker.h"
#include "Public/ReportUrls.h"
#include "support/FakeUsageIdSource.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The expected request lines below spell this value out as their uid, so they must change with it.
const QString machineUuid = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

class ReportRequestTest : public ::testing::Test
{
protected:
    // Call this before sending, as the address is built from the setting. ASSERT_TRUE needs a void
    // function and leaves only this helper, not the calling test.
    void useReportHost(const LoopbackHttpServer& server)
    {
        ASSERT_TRUE(server.isListening());
        defaults.setObject(ReportUrls::reportHostKey, server.baseUrl());
    }

    // Members are built in this order and destroyed in reverse: defaults takes its path from home,
    // and counters is given the client, the id source and the defaults, so it must stay below
    // them.
    TempHome home;
    UserDefaults defaults{home.file(QStringLiteral("Library/Preferences/com.velmora.Pomvex.plist"))};
    std::unique_ptr<HttpClient> network = makeNetworkHttpClient();
    FakeUsageIdSource usageIds{std::nullopt};
    PzFeatureTracker counters{*network, usageIds, defaults};
    PzFeatureTracker* tracker = &counters;
};

} // namespace

TEST(ReportUrls, PercentEncodesEverythingOutsideTheAllowedSets)
{
    struct Case {
        const char* allowed;
        QString text;
        QString expected;
    };
    // Escapes are made from the UTF-8 bytes in upper-case hex: é is C3 A9 and becomes %C3%A9. The
    // note set escapes ? = & and +, so a note stays one value of the query; the query set keeps
    // them, so a whole address passes unchanged.
    const Case cases[] = {
        {ReportUrls::noteAllowedCharacters, QStringLiteral(R"({"version":5})"), QStringLiteral("%7B%22version%22%3A5%7D")},
        {ReportUrls::noteAllowedCharacters, QStringLiteral("{}"), QStringLiteral("%7B%7D")},
        {ReportUrls::noteAllowedCharacters, QStringLiteral("aZ09-._~!$'()*;/@"), QStringLiteral("aZ09-._~!$'()*;/@")},
        {ReportUrls::noteAllowedCharacters, QStringLiteral(R"(?=&+" {}:,)"), QStringLiteral("%3F%3D%26%2B%22%20%7B%7D%3A%2C")},
        {ReportUrls::noteAllowedCharacters, QStringLiteral("%#[]\\^`|<>"), QStringLiteral("%25%23%5B%5D%5C%5E%60%7C%3C%3E")},
        {ReportUrls::noteAllowedCharacters, QStringLiteral("é扫"), QStringLiteral("%C3%A9%E6%89%AB")},
        {ReportUrls::noteAllowedCharacters, QStringLiteral("\n\t"), QStringLiteral("%0A%09")},
        {ReportUrls::queryAllowedCharacters, QStringLiteral("https://h/p?a=b&c+d,e;f@g!$'()*~_.-"),
         QStringLiteral("https://h/p?a=b&c+d,e;f@g!$'()*~_.-")},
        {ReportUrls::queryAllowedCharacters, QStringLiteral(R"({ }"%#é)"), QStringLiteral("%7B%20%7D%22%25%23%C3%A9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportUrls::percentEncode(c.text, c.allowed), c.expected) << c.text.toStdString();
}

TEST_F(ReportRequestTest, ReportHostComesFromTheSetting)
{
    struct Case {
        QVariant setting; // invalid: not set
        QByteArray expectedAction;
        QByteArray expectedInstall;
    };
    // An unset, empty or non-text setting falls back to the built-in host. One slash joins host
    // and path whether or not the setting ends in one, and a port is kept. An empty expectation
    // means no valid address may be built.
    const Case cases[] = {
        {QVariant(), "https://www.velmora.com/actioninfo.php?uid=u1&ptype=Trellisphere&action=all&note=%7B%7D",
         "https://www.velmora.com/userinfo.php?uid=u1&ptype=Trellisphere&install=1"},
        {QStringLiteral(""), "https://www.velmora.com/actioninfo.php?uid=u1&ptype=Trellisphere&action=all&note=%7B%7D",
         "https://www.velmora.com/userinfo.php?uid=u1&ptype=Trellisphere&install=1"},
        {42, "https://www.velmora.com/actioninfo.php?uid=u1&ptype=Trellisphere&action=all&note=%7B%7D",
         "https://www.velmora.com/userinfo.php?uid=u1&ptype=Trellisphere&install=1"},
        {QStringLiteral("https://reports.example.org/"),
         "https://reports.example.org/actioninfo.php?uid=u1&ptype=Trellisphere&action=all&note=%7B%7D",
         "https://reports.example.org/userinfo.php?uid=u1&ptype=Trellisphere&install=1"},
        {QStringLiteral("http://127.0.0.1:8080"),
         "http://127.0.0.1:8080/actioninfo.php?uid=u1&ptype=Trellisphere&action=all&note=%7B%7D",
         "http://127.0.0.1:8080/userinfo.php?uid=u1&ptype=Trellisphere&install=1"},
        // Nothing but http(s) is ever sent, and a host is required.
        {QStringLiteral("ftp://reports.example.org"), "", ""},
        {QStringLiteral("file:///tmp"), "", ""},
        {QStringLiteral("https://"), "", ""},
    };
    for (const Case& c : cases) {
        defaults.setObject(ReportUrls::reportHostKey, c.setting);
        const QUrl action = ReportUrls::actionRequestUrl(defaults, QStringLiteral("u1"), QStringLiteral("{}"));
        const QUrl install = ReportUrls::installRequestUrl(defaults, QStringLiteral("u1"));
        // toEncoded keeps the escapes, so the note is compared as %7B%7D; an invalid address
        // counts as empty to match the last three rows.
        EXPECT_EQ(action.isValid() ? action.toEncoded() : QByteArray(), c.expectedAction) << c.setting.toString().toStdString();
        EXPECT_EQ(install.isValid() ? install.toEncoded() : QByteArray(), c.expectedInstall) << c.setting.toString().toStdString();
    }
}

TEST_F(ReportRequestTest, UsageReportReachesTheServerWhileTheCallerWaits)
{
    LoopbackHttpServer server;
    useReportHost(server);
    usageIds.setUuid(machineUuid);
    // Five calls with one name add up to a single entry, {"version":5}.
    for (int i = 0; i < 5; ++i)
        tracker->logFeatureUse(QStringLiteral("version"));

    // The caller (this thread, as at termination) blocks while it waits; the request must go out
    // and be answered all the same, so it has been received by the time the call returns.
    tracker->sendActionRequest();
    // There is no waitForRequests here, since it would hide a call that returned before its
    // request arrived. Comparing the whole list also shows that just one request was made.
    EXPECT_EQ(server.requestLines(),
              QStringList{QStringLiteral("GET /actioninfo.php?uid=0f1e2d3c4b5a69788796a5b4c3d2e1f0&ptype=Trellisphere"
                                         "&action=all&note=%7B%22version%22%3A5%7D HTTP/1.1")});
}

TEST_F(ReportRequestTest, NoteGoesOverTheWireExactlyAsEncoded)
{
    LoopbackHttpServer server;
    useReportHost(server);
    usageIds.setUuid(machineUuid);
    // The name becomes a JSON key with count 1, so the note ends in %22%3A1%7D. Each character
    // must be escaped at most once: a second encoding on the way would turn %20 into %2520.
    tracker->logFeatureUse(QStringLiteral("x'()!*$;/@~-._ é?=&+,:#%[]"));

    tracker->sendActionRequest();
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_EQ(server.requestLines().first(),
              QStringLiteral("GET /actioninfo.php?uid=0f1e2d3c4b5a69788796a5b4c3d2e1f0&ptype=Trellisphere&action=all"
                             "&note=%7B%22x'()!*$;/@~-._%20%C3%A9%3F%3D%26%2B%2C%3A%23%25%5B%5D%22%3A1%7D HTTP/1.1"));
}

TEST_F(ReportRequestTest, WithoutCountersOrMachineIdBothReportsSayUnknown)
{
    LoopbackHttpServer server;
    useReportHost(server);
    usageIds.setUuid(std::nullopt);

    tracker->sendActionRequest();

    // The install report as the application sends it: its address on the network client with its
    // 15 s time-out.
    auto done = std::make_shared<QSemaphore>();
    // The callback holds a share of the semaphore, so it can still release it if the wait below
    // has given up and the test has ended. It must run on another thread, as this one blocks
    // without an event loop.
    network->get(ReportUrls::installRequestUrl(defaults, tracker->getOrCreateUID()), 15000,
                 [done](const HttpReply& reply) {
                     EXPECT_FALSE(reply.failed) << reply.errorString.toStdString();
                     EXPECT_EQ(reply.statusCode, 200);
                     done->release();
                 });
    ASSERT_TRUE(done->tryAcquire(1, 10000));

    // The usage report comes first because sendActionRequest waits for its answer before the
    // install request is started.
    EXPECT_EQ(server.requestLines(),
              (QStringList{
                  QStringLiteral("GET /actioninfo.php?uid=unknown_mac_id&ptype=Trellisphere&action=all&note=%7B%7D HTTP/1.1"),
                  QStringLiteral("GET /userinfo.php?uid=unknown_mac_id&ptype=Trellisphere&install=1 HTTP/1.1"),
              }));
}

TEST_F(ReportRequestTest, UsageReportToASilentServerReturnsAfterTheWait)
{
    LoopbackHttpServer server(LoopbackHttpServer::Mode::NeverAnswer);
    useReportHost(server);
    usageIds.setUuid(machineUuid);
    tracker->logFeatureUse(QStringLiteral("version"));

    QElapsedTimer timer;
    timer.start();
    tracker->sendActionRequest();
    // Taken right after the call, so the wait for the server's record below is not counted.
    const qint64 elapsed = timer.elapsed();

    // It returned, having waited for the answer for a while rather than giving up at once.
    EXPECT_GE(elapsed, 1500);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_TRUE(server.requestLines().first().startsWith(QStringLiteral("GET /actioninfo.php?uid=")));
}
