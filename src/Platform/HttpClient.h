#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// What a finished GET request brought back. The reports ignore it; it is handed over so that the
// completion knows how the request ended.
struct HttpReply {
    bool failed = true;  // no answer: time-out, network or protocol error, or an answer too large
    int statusCode = 0;  // the HTTP status, 0 when there was none
    QByteArray body;     // empty when the answer was too large
    QString errorString; // "" when the request did not fail
};

// HTTP GET with a time-out. Requests run on a worker thread with its own event loop, so a caller
// that blocks the main thread while it waits for an answer does not stall the request.
class HttpClient
{
public:
    using Completion = std::function<void(const HttpReply&)>;

    // The largest body a request keeps. An answer announced or found to be larger is cut off at
    // once and the request fails.
    static constexpr qint64 maxResponseBytes = 4 * 1024 * 1024;

    virtual ~HttpClient() = default;

    // Starts a GET of url and returns at once. timeoutMs is the longest time without any data
    // before the request gives up. completion (may be empty) runs exactly once when the request
    // ended, whatever the outcome, on the worker thread.
    virtual void get(const QUrl& url, int timeoutMs, Completion completion) = 0;
};

// The network backend (one network thread, started with the first request).
// PlatformServices::system() makes the program's one.
std::unique_ptr<HttpClient> makeNetworkHttpClient();
