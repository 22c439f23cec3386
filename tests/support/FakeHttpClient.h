#pragma once

#include "Platform/HttpClient.h"

#include <QList>
#include <mutex>

// Records every request and, unless told never to answer, completes it at once with an empty 200
// answer. Installed as the shared client while the object lives.
class FakeHttpClient : public HttpClient
{
public:
    struct Request {
        QUrl url;
        int timeoutMs = 0;
    };

    explicit FakeHttpClient(bool answers = true) : m_answers(answers) { HttpClient::setShared(this); }
    ~FakeHttpClient() override { HttpClient::setShared(nullptr); }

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
