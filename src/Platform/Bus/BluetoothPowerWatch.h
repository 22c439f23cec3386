#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Tells when a Bluetooth controller is powered on or off, whoever switched it: BlueZ announces every
// change of an adapter's "Powered" property with "PropertiesChanged" (interface "org.bluez.Adapter1")
// on the system bus. Where there is no bus or no BlueZ it never tells. Lives on the main thread.
class BluetoothPowerWatch : public QObject
{
    Q_OBJECT
public:
    // bus: the system bus unless given (tests give a private one).
    explicit BluetoothPowerWatch(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~BluetoothPowerWatch() override;

    // Whether the watch is in place on the bus.
    bool isWatching() const { return m_watching; }

signals:
    void powerChanged();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    QDBusConnection m_bus;
    bool m_watching = false;
};
