/*
 * Turns SIGTERM and SIGINT into an ordinary quit of the event loop: the handler writes to one end
 * of a socket pair, and a notifier on the other end calls quit from the loop.
 */
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write a byte; the main loop reads it and quits.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // write is allowed in a signal handler, Qt calls are not. The socket does not block; if it is
    // full, the bytes already waiting wake the loop anyway.
    const char byte = 1;
    const ssize_t written = write(signalPipe[0], &byte, 1);
    (void)written;
}

} // namespace

void quitOnTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        // Unread bytes would fire the notifier again; the non-blocking read fails once the socket
        // is empty and ends the loop.
        while (read(signalPipe[1], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });

    // Installed last, when the sockets and the notifier are ready.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
