#include "Platform/UsageIdSource.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <cctype>

namespace {

// This application's id for deriving its own id from the machine id. It is not a secret: it only
// keeps this application's usage id apart from what other programs derive from the same machine
// id, and it must never change, or every machine would report under a new id.
constexpr char applicationIdHex[] = "5265d7c99566d14872ae70cd7d9aa877";

// A machine id is far smaller than this; a larger file is not one.
constexpr qint64 maximumFileSize = 4096;

} // namespace

MachineIdUsageIdSource::MachineIdUsageIdSource(QString machineIdPath) : m_path(std::move(machineIdPath)) {}

std::optional<QString> MachineIdUsageIdSource::platformUUID()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return usageIdForMachineId(file.read(maximumFileSize));
}

std::optional<QString> MachineIdUsageIdSource::usageIdForMachineId(const QByteArray& fileText)
{
    QByteArray hex = fileText;
    if (hex.endsWith('\n'))
        hex.chop(1);
    if (hex.size() != 32)
        return std::nullopt;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    const QByteArray machineId = QByteArray::fromHex(hex);
    if (machineId == QByteArray(16, '\0'))
        return std::nullopt;

    const QByteArray mac = QMessageAuthenticationCode::hash(machineId, QByteArray::fromHex(applicationIdHex),
                                                            QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.left(16).toHex());
}
