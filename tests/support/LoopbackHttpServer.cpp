/*
 * Listens on a loopback port and serves one connection at a time on a single thread: serve()
 * accepts, handle() reads the request, records its first line and answers according to the mode.
 * The recorded lines and the answer's settings are shared with the test's thread under m_mutex.
 * Waits for input poll for 50 ms at a time, so that the thread notices m_stop.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// When any socket step fails, no thread starts, m_listenFd stays -1 and the port stays 0, which
// isListening() reports.
LoopbackHttpServer::LoopbackHttpServer(Mode mode) : m_mode(mode)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname() below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return;
    }
    // Set before the thread starts, because serve() reads it without a lock.
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: the thread must have ended before its held connections are read here
    // without a lock, and before the listening socket it polls is closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_heldConnections)
        close(fd);
    if (m_listenFd >= 0)
        close(m_listenFd);
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

void LoopbackHttpServer::setAnswerBody(const QByteArray& body)
{
    std::lock_guard lock(m_mutex);
    m_answerBody = body;
}

void LoopbackHttpServer::setAnswerType(const QByteArray& contentType, const QByteArray& extraHeaders)
{
    std::lock_guard lock(m_mutex);
    m_contentType = contentType;
    m_extraHeaders = extraHeaders;
}

QStringList LoopbackHttpServer::requestLines() const
{
    std::lock_guard lock(m_mutex);
    return m_requestLines;
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so requests that came in earlier count too.
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_requestLines.size() >= count; });
}

void LoopbackHttpServer::serve()
{
    while (!m_stop) {
        pollfd listening{m_listenFd, POLLIN, 0};
        if (poll(&listening, 1, 50) <= 0)
            continue;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            handle(fd);
    }
}

void LoopbackHttpServer::handle(int fd)
{
    // Read the request head (a GET has no body).
    QByteArray head;
    char buffer[4096];
    // The head may arrive in pieces, so the search covers all bytes gathered so far. The size test
    // stops a head that never ends.
    while (!m_stop && !head.contains("\r\n\r\n") && head.size() < 65536) {
        pollfd connection{fd, POLLIN, 0};
        if (poll(&connection, 1, 50) <= 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        head.append(buffer, n);
    }
    const qsizetype lineEnd = head.indexOf("\r\n");
    // Recorded before answering, so a client that has its answer finds its line in requestLines().
    // Without a complete first line nothing is recorded.
    if (lineEnd >= 0) {
        std::lock_guard lock(m_mutex);
        m_requestLines.append(QString::fromLatin1(head.left(lineEnd)));
        m_received.notify_all();
    }

    if (m_mode == Mode::NeverAnswer) {
        m_heldConnections.push_back(fd); // kept open and silent until the server goes
        return;
    }
    if (m_mode == Mode::Endless) {
        sendEndlessAnswer(fd);
        close(fd);
        return;
    }
    QByteArray body;
    QByteArray type;
    QByteArray extraHeaders;
    {
        // Copied under the lock, so that a slow client doesn't block the setters while the answer
        // is sent.
        std::lock_guard lock(m_mutex);
        body = m_answerBody;
        type = m_contentType;
        extraHeaders = m_extraHeaders;
    }
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n" + extraHeaders + "Content-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    for (qsizetype sent = 0; sent < answer.size();) {
        // One send may take only part of the answer, so the loop continues from what was sent.
        // MSG_NOSIGNAL makes a closed connection an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t written = send(fd, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += written;
    }
    close(fd);
}

void LoopbackHttpServer::sendEndlessAnswer(int fd)
{
    // No length is given, so the body ends when handle() closes the connection.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    if (send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != head.size())
        return;
    const QByteArray chunk(64 * 1024, 'x');
    for (qint64 sent = 0; sent < endlessBodyBytes && !m_stop;) {
        pollfd connection{fd, POLLOUT, 0};
        if (poll(&connection, 1, 50) <= 0)
            continue;
        // After a partial send the next one starts at the chunk's beginning again, which is
        // harmless as its bytes are all the same.
        const ssize_t written = send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
        if (written <= 0)
            return; // the client went away
        sent += written;
    }
}
