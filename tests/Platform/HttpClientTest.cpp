/*
 * Checks the size limit the system HTTP client puts on an answer, using a local server. The fetch
 * helper turns the asynchronous get into a blocking call with a deadline. The cases lie on both
 * sides of the limit, and one answer never ends.
 */
#include "Platform/HttpClient.h"

#include "support/LoopbackHttpServer.h"
#include "support/SystemBackends.h"

#include <QSemaphore>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// Sends one GET to the server and waits for its completion at most waitMs; nothing when it did not
// complete in time.
std::optional<HttpReply> fetch(const LoopbackHttpServer& server, int waitMs)
{
    struct Outcome {
        QSemaphore done;
        std::mutex mutex;
        HttpReply reply;
    };
    // Shared with the callback, which may still run after the wait has timed out and fetch has
    // returned; locals captured by reference would be gone by then.
    auto outcome = std::make_shared<Outcome>();
    systemHttp().get(QUrl(server.baseUrl() + QStringLiteral("/update.plist")), 10000, [outcome](const HttpReply& reply) {
        {
            std::lock_guard lock(outcome->mutex);
            outcome->reply = reply;
        }
        // Released only after the reply is stored and the lock is dropped, so the waiting side
        // finds a complete reply.
        outcome->done.release();
    });
    // Blocks this thread without running an event loop, so a completion that needed this thread's
    // events would never arrive in time.
    if (!outcome->done.tryAcquire(1, waitMs))
        return std::nullopt;
    std::lock_guard lock(outcome->mutex);
    return outcome->reply;
}

} // namespace

TEST(HttpClient, KeepsAtMostFourMebibytesOfAnAnswer)
{
    constexpr qsizetype cap = 4 * 1024 * 1024;
    struct Case {
        LoopbackHttpServer::Mode mode;
        qsizetype bodyBytes; // for Answer
        bool failed;
    };
    // The limit itself is still allowed: 4194304 bytes pass and 4194305 fail.
    const Case cases[] = {
        {LoopbackHttpServer::Mode::Answer, 12, false},
        {LoopbackHttpServer::Mode::Answer, cap, false},
        {LoopbackHttpServer::Mode::Answer, cap + 1, true}, // announced too large
        {LoopbackHttpServer::Mode::Endless, 0, true},      // found too large on the way
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server(c.mode);
        ASSERT_TRUE(server.isListening());
        server.setAnswerBody(QByteArray(c.bodyBytes, 'p'));
        const std::optional<HttpReply> reply = fetch(server, 20000);
        ASSERT_TRUE(reply) << "no completion for a body of " << c.bodyBytes << " bytes";
        EXPECT_EQ(reply->failed, c.failed) << c.bodyBytes;
        // A refused answer leaves an empty body, not the part received so far.
        EXPECT_EQ(reply->body.size(), c.failed ? 0 : c.bodyBytes);
        EXPECT_EQ(reply->errorString.isEmpty(), !c.failed) << reply->errorString.toStdString();
        if (c.failed) {
            // The message spells out the limit in bytes, so it has to change together with cap.
            EXPECT_EQ(reply->errorString, QStringLiteral("The answer is larger than 4194304 bytes"));
        }
        // Holds for the refused answers too: the server did answer with 200, and failed is
        // reported apart from the status code.
        EXPECT_EQ(reply->statusCode, 200);
    }
}
