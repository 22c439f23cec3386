#include "Platform/Error.h"

#include <cstring>

const QString Error::CocoaDomain = QStringLiteral("NSCocoaErrorDomain");
const QString Error::PosixDomain = QStringLiteral("NSPOSIXErrorDomain");
const QString Error::LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
const QString Error::FilePathKey = QStringLiteral("NSFilePath");

Error::Error(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

Error Error::posix(int errnum, const QString& path)
{
    QVariantMap info;
    char buffer[256];
    info.insert(LocalizedDescriptionKey, QString::fromLocal8Bit(strerror_r(errnum, buffer, sizeof buffer)));
    if (!path.isEmpty())
        info.insert(FilePathKey, path);
    return Error(PosixDomain, errnum, info);
}

QString Error::localizedDescription() const
{
    return m_userInfo.value(LocalizedDescriptionKey).toString();
}

void Error::setUnderlyingError(const Error& underlying)
{
    m_underlying = std::make_shared<const Error>(underlying);
}
