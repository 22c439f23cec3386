#include "Platform/HttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The thread that owns the network manager and runs its event loop. The manager is made and
// destroyed on this thread, as Qt requires of objects with timers and sockets.
class NetworkThread final : public QThread
{
public:
    ~NetworkThread() override { stop(); }

    // Starts the thread on first use and answers its manager; nullptr once the thread was stopped.
    QNetworkAccessManager* manager()
    {
        std::unique_lock lock(m_mutex);
        if (!m_started && !m_stopped) {
            m_started = true;
            start();
        }
        m_ready.wait(lock, [this] { return m_manager != nullptr || m_stopped; });
        return m_stopped ? nullptr : m_manager;
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_ready.notify_all();
        quit();
        wait();
    }

protected:
    void run() override
    {
        QNetworkAccessManager manager;
        {
            std::lock_guard lock(m_mutex);
            m_manager = &manager;
        }
        m_ready.notify_all();
        exec();
        std::lock_guard lock(m_mutex);
        m_manager = nullptr;
        // Requests still running end with the manager; their completions are not called.
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    QNetworkAccessManager* m_manager = nullptr;
    bool m_started = false;
    bool m_stopped = false;
};

class NetworkHttpClient final : public HttpClient
{
public:
    NetworkHttpClient()
    {
        // Stop the worker while the application object still exists rather than at static
        // destruction, after Qt has been torn down.
        qAddPostRoutine([] { networkThread().stop(); });
    }

    void get(const QUrl& url, int timeoutMs, Completion completion) override
    {
        QNetworkAccessManager* manager = networkThread().manager();
        if (!manager)
            return;
        QMetaObject::invokeMethod(
            manager,
            [manager, url, timeoutMs, completion = std::move(completion)] {
                QNetworkRequest request(url);
                request.setTransferTimeout(timeoutMs);
                QNetworkReply* reply = manager->get(request);
                // The body is taken over as it comes and never grows past the cap: a larger answer,
                // announced or not, ends the request.
                auto body = std::make_shared<QByteArray>();
                auto tooLarge = std::make_shared<bool>(false);
                auto refuse = [reply, body, tooLarge] {
                    *tooLarge = true;
                    body->clear();
                    reply->abort();
                };
                QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge, refuse] {
                    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                    if (!*tooLarge && length.isValid() && length.toLongLong() > maxResponseBytes)
                        refuse();
                });
                QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, refuse] {
                    if (*tooLarge)
                        return;
                    body->append(reply->read(maxResponseBytes + 1 - body->size()));
                    if (body->size() > maxResponseBytes)
                        refuse();
                });
                QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, completion] {
                    if (!*tooLarge && reply->bytesAvailable() > 0) {
                        body->append(reply->read(maxResponseBytes + 1 - body->size()));
                        if (body->size() > maxResponseBytes) {
                            *tooLarge = true;
                            body->clear();
                        }
                    }
                    HttpReply result;
                    result.failed = *tooLarge || reply->error() != QNetworkReply::NoError;
                    result.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    result.body = std::move(*body);
                    if (*tooLarge)
                        result.errorString = QStringLiteral("The answer is larger than %1 bytes").arg(maxResponseBytes);
                    else if (result.failed)
                        result.errorString = reply->errorString();
                    reply->deleteLater();
                    if (completion)
                        completion(result);
                });
            },
            Qt::QueuedConnection);
    }

    static NetworkThread& networkThread()
    {
        static NetworkThread thread;
        return thread;
    }
};

} // namespace

std::unique_ptr<HttpClient> makeNetworkHttpClient() { return std::make_unique<NetworkHttpClient>(); }
