#pragma once

#include "Platform/HttpClient.h"

#include <QHostAddress>
#include <QList>
#include <memory>
#include <mutex>

// Records every request and, unless told never to answer, completes it at once with an empty 200
// answer. A test hands it to what it builds.
class FakeHttpClient : public HttpClient
{
public:
    struct Request {
        QUrl url;
        int timeoutMs = 0;
    };

    explicit FakeHttpClient(bool answers = true) : m_answers(answers) {}

    void setAnswers(bool answers)
    {
        std::lock_guard lock(m_mutex);
        m_answers = answers;
    }

    QList<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    void get(const QUrl& url, int timeoutMs, Completion completion) override
    {
        bool answers;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append({url, timeoutMs});
            answers = m_answers;
        }
        if (answers && completion) {
            HttpReply reply;
            reply.failed = false;
            reply.statusCode = 200;
            completion(reply);
        }
    }

private:
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    bool m_answers;
};

// Keeps every request from leaving this machine: one to a loopback address goes to the network
// client of its own, any other is written down and ends as failed, unsent. A test hands it to what
// it builds.
class LoopbackOnlyHttpClient : public HttpClient
{
public:
    LoopbackOnlyHttpClient() : m_network(makeNetworkHttpClient()) {}

    // The requests kept from going out.
    QList<QUrl> refused() const
    {
        std::lock_guard lock(m_mutex);
        return m_refused;
    }

    void get(const QUrl& url, int timeoutMs, Completion completion) override
    {
        const QString host = url.host();
        if (host == QLatin1String("localhost") || QHostAddress(host).isLoopback()) {
            m_network->get(url, timeoutMs, std::move(completion));
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_refused.append(url);
        }
        if (completion)
            completion(HttpReply());
    }

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_refused;
    std::unique_ptr<HttpClient> m_network;
};
