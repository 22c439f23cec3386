/*
 * Subscribes to property changes on the bus when constructed, filters them in one slot and drops
 * the subscription when destroyed.
 */
#include "Platform/Bus/BluetoothPowerWatch.h"

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kChanged = QStringLiteral("PropertiesChanged");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kPowered = QStringLiteral("Powered");

} // namespace

BluetoothPowerWatch::BluetoothPowerWatch(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    // Every adapter's object (any path), only for the adapter's own interface.
    if (m_bus.isConnected())
        m_watching = m_bus.connect(kService, QString(), kProperties, kChanged, {kAdapter}, QString(), this,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

BluetoothPowerWatch::~BluetoothPowerWatch()
{
    // The arguments must match those of connect exactly, or the subscription is not found and
    // stays in place.
    if (m_watching)
        m_bus.disconnect(kService, QString(), kProperties, kChanged, {kAdapter}, QString(), this,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void BluetoothPowerWatch::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    // A property may be announced with its new value or merely named as invalidated. Either
    // counts, since powerChanged carries no value and its receivers must ask for the state
    // themselves.
    if (interface == kAdapter && (changed.contains(kPowered) || invalidated.contains(kPowered)))
        emit powerChanged();
}
