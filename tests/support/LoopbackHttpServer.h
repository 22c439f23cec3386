#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 (a free port) that runs on its own thread and records the
// request line of every request exactly as it came over the wire ("GET /path?query HTTP/1.1").
// It answers "200 OK" with a short body, or, when told so, reads the request and never answers, or
// answers "200 OK" without a length and sends a body far larger than any client should keep
// (endlessBodyBytes, or until the client goes away).
class LoopbackHttpServer
{
public:
    enum class Mode { Answer, NeverAnswer, Endless };
    static constexpr qint64 endlessBodyBytes = 64 * 1024 * 1024;

    explicit LoopbackHttpServer(Mode mode = Mode::Answer);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_listenFd >= 0; }
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // The body of every later "200 OK" answer ("ok" until set).
    void setAnswerBody(const QByteArray& body);
    // The content type of every later "200 OK" answer ("text/plain" until set), and header lines
    // added to it (each ending in "\r\n"; none until set).
    void setAnswerType(const QByteArray& contentType, const QByteArray& extraHeaders = QByteArray());

    QStringList requestLines() const;
    // Waits until at least count requests came in; answers whether they did within timeoutMs.
    bool waitForRequests(int count, int timeoutMs) const;

private:
    void serve();
    void handle(int fd);
    void sendEndlessAnswer(int fd);

    Mode m_mode;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int> m_heldConnections; // server thread only
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received;
    QStringList m_requestLines;
    QByteArray m_answerBody = "ok";
    QByteArray m_contentType = "text/plain";
    QByteArray m_extraHeaders;
};
