/*
 * Uses a local socket to settle which process is the user's running copy. becomePrimary() first
 * tries to connect as a client: when that works, it delivers the reopen message and answers false;
 * otherwise it turns into the server itself. From then on a message that arrives is raised as
 * reopenRequested(), which needs this object's event loop to run.
 */
#include "Platform/SingleInstanceGuard.h"

#include "Platform/BundleInfo.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 1000;
const QByteArray kReopenMessage = "reopen\n";
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultName()
{
    const QString socketName = BundleInfo::bundleIdentifier() + QStringLiteral(".instance");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + socketName;
    // The temporary folder is shared between users, so the user id keeps their sockets apart.
    return QDir::tempPath() + QLatin1Char('/') + socketName + QLatin1Char('-') + QString::number(getuid());
}

bool SingleInstanceGuard::becomePrimary()
{
    {
        // Probing has to come before removeServer(), which would otherwise take away the socket of
        // a copy still listening.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.write(kReopenMessage);
            // write() only queues the bytes; they are waited for here because the caller may end
            // the process next.
            probe.waitForBytesWritten(kConnectTimeoutMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left there is from a copy that ended without cleaning up.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        return true; // run all the same; only the reopen request is lost
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* connection = m_server->nextPendingConnection()) {
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
                if (connection->readAll().contains("reopen"))
                    emit reopenRequested();
            });
        }
    });
    return true;
}
