#pragma once

#include "Platform/HttpClient.h"

#include <QHostAddress>
#include <QList>
#include <mutex>

// Records every request and, unless told never to answer, completes it at once with an empty 200
// answer. Installed as the shared client while the object lives; the client shared before it is
// shared again when it goes.
class FakeHttpClient : public HttpClient
{
public:
    struct Request {
        QUrl url;
        int timeoutMs = 0;
    };

    explicit FakeHttpClient(bool answers = true) : m_answers(answers), m_previous(&HttpClient::shared())
    {
        HttpClient::setShared(this);
    }
    ~FakeHttpClient() override { HttpClient::setShared(m_previous); }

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
    HttpClient* m_previous;
};

// Keeps every request from leaving this machine: one to a loopback address goes to the network
// client, any other is written down and ends as failed, unsent. Installed as the shared client
// while the object lives; the client shared before it is shared again when it goes.
class LoopbackOnlyHttpClient : public HttpClient
{
public:
    LoopbackOnlyHttpClient() : m_previous(&HttpClient::shared())
    {
        HttpClient::setShared(nullptr);
        m_network = &HttpClient::shared();
        HttpClient::setShared(this);
    }
    ~LoopbackOnlyHttpClient() override { HttpClient::setShared(m_previous); }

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
    HttpClient* m_previous;
    HttpClient* m_network = nullptr;
};
