#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The machine's identity as the usage reports carry it. The Linux backend never hands out the
// machine id itself (it is meant to stay on the machine): it answers an application-specific
// keyed hash of it, in the same shape of 32 lower-case hexadecimal digits.
class UsageIdSource
{
public:
    virtual ~UsageIdSource() = default;

    // The platform's UUID for this machine, or nothing when the machine has none. Read at every
    // call and kept nowhere.
    virtual std::optional<QString> platformUUID() = 0;
};

// Derives the usage id from a machine-id file ("/etc/machine-id" unless told otherwise).
class MachineIdUsageIdSource final : public UsageIdSource
{
public:
    explicit MachineIdUsageIdSource(QString machineIdPath = QStringLiteral("/etc/machine-id"));

    std::optional<QString> platformUUID() override;

    // The usage id for the text of a machine-id file: HMAC-SHA256 of the 16 bytes of the id under
    // this application's id, its first 16 bytes as hexadecimal. Nothing when the text is not a
    // machine id (32 hexadecimal digits, not all zero, an optional line end).
    static std::optional<QString> usageIdForMachineId(const QByteArray& fileText);

private:
    QString m_path;
};
