#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <utility>

// The system's disk service (udisks2) as the disk utility sees it, on a private bus of its own: a
// dbus-daemon started for the test, whose address the test gives the disk utility (in process, or
// through DBUS_SYSTEM_BUS_ADDRESS while it lives). Every call under the service's objects is
// recorded as "<method> <object> <arguments...>" and answered from its own thread: a mount answers
// "/media/demo/<device>", a check or a repair finds the file system sound, every drive can only be
// powered off, and ExFAT and FAT32 can be made. A test may make a method fail, answer later, or a
// file system unmakeable, and may note its own events among the calls.
class UDisksStandIn final : public QDBusVirtualObject
{
public:
    UDisksStandIn()
    {
        static std::atomic<int> instances{0};
        const QString suffix = QString::number(++instances);
        m_serviceName = QStringLiteral("udisks-standin-") + suffix;
        m_clientName = QStringLiteral("udisks-client-") + suffix;
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_thread.start();
        moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            this,
            [this] {
                QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_serviceName);
                m_serving = bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))
                    && bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), this,
                                                 QDBusConnection::SubPath);
            },
            Qt::BlockingQueuedConnection);
    }
    ~UDisksStandIn() override
    {
        if (m_thread.isRunning()) {
            QDBusConnection::disconnectFromBus(m_clientName);
            QMetaObject::invokeMethod(
                this, [this] { QDBusConnection::disconnectFromBus(m_serviceName); }, Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    UDisksStandIn(const UDisksStandIn&) = delete;
    UDisksStandIn& operator=(const UDisksStandIn&) = delete;

    // Whether the bus runs and the service is on it (a machine without dbus-daemon has neither).
    bool isServing() const { return m_serving; }
    QString address() const { return m_address; }
    // A connection of the test's own to the bus.
    QDBusConnection client() const { return QDBusConnection::connectToBus(m_address, m_clientName); }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QStringList call{message.member(), message.path().section(QLatin1Char('/'), -1)};
        for (const QVariant& argument : message.arguments())
            call.append(shown(argument));
        QMutexLocker lock(&m_mutex);
        m_calls.append(call.join(QLatin1Char(' ')));
        if (m_failing.contains(message.member())) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"),
                                                     m_failing.value(message.member())));
            return true;
        }
        QVariantList answer;
        if (message.member() == QLatin1String("Get")) {
            const QString name = message.arguments().value(1).toString();
            if (name == QLatin1String("Drive"))
                answer.append(QVariant::fromValue(QDBusVariant(
                    QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/drives/Stick"))))));
            else
                answer.append(QVariant::fromValue(QDBusVariant(name == QLatin1String("CanPowerOff"))));
        } else if (message.member() == QLatin1String("Mount")) {
            answer.append(QStringLiteral("/media/demo/") + message.path().section(QLatin1Char('/'), -1));
        } else if (message.member() == QLatin1String("Check") || message.member() == QLatin1String("Repair")) {
            answer.append(!m_unsound);
        } else if (message.member() == QLatin1String("CanFormat")) {
            const QString type = message.arguments().value(0).toString();
            QDBusArgument structure;
            structure.beginStructure();
            structure << !m_unmakeable.contains(type) << QStringLiteral("mkfs.") + type;
            structure.endStructure();
            answer.append(QVariant::fromValue(structure));
        }
        const QDBusMessage reply = message.createReply(answer);
        const int delayMs = m_delays.value(message.member());
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, [connection, reply] { QDBusConnection(connection).send(reply); });
        else
            connection.send(reply);
        return true;
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList takeCalls()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_calls, {});
    }
    // Records the test's own event among the calls, in the order they happen.
    void note(const QString& event)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(event);
    }
    void failOn(const QString& method, const QString& error = QStringLiteral("the stand-in fails"))
    {
        QMutexLocker lock(&m_mutex);
        m_failing.insert(method, error);
    }
    void answerLater(const QString& method, int delayMs)
    {
        QMutexLocker lock(&m_mutex);
        m_delays.insert(method, delayMs);
    }
    // Checks and repairs find the file system damaged.
    void findUnsound()
    {
        QMutexLocker lock(&m_mutex);
        m_unsound = true;
    }
    void cannotMake(const QString& fsType)
    {
        QMutexLocker lock(&m_mutex);
        m_unmakeable.insert(fsType);
    }

private:
    static QString shown(const QVariant& value)
    {
        if (value.userType() == qMetaTypeId<QDBusVariant>())
            return shown(value.value<QDBusVariant>().variant());
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QStringList entries;
            const QVariantMap map = qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
            for (auto it = map.begin(); it != map.end(); ++it)
                entries.append(it.key() + QLatin1Char('=') + it.value().toString());
            return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        return value.toString();
    }

    QProcess m_daemon;
    QString m_address;
    QString m_serviceName;
    QString m_clientName;
    QThread m_thread;
    bool m_serving = false;
    mutable QMutex m_mutex;
    QStringList m_calls;
    QHash<QString, QString> m_failing;
    QHash<QString, int> m_delays;
    QSet<QString> m_unmakeable;
    bool m_unsound = false;
};
