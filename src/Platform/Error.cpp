/*
 * Builds error values from a domain, a code and a map of details, and renders that map as text.
 * posix stores the system's message under the same key that localizedDescription reads back.
 */
#include "Platform/Error.h"

#include <QStringList>
#include <cstring>

namespace {

// Recurses through nested maps and lists. A map with a = 1 and b = the list 2, 3 becomes "{a = 1;
// b = (2, 3)}", with keys in sorted order because QVariantMap keeps them so.
QString describe(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QStringList parts;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            parts.append(it.key() + QStringLiteral(" = ") + describe(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral("; ")) + QLatin1Char('}');
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(describe(element));
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // A value with no string conversion comes out as empty text.
    return value.toString();
}

} // namespace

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
    // The returned pointer is used rather than buffer, since this form of strerror_r may return a
    // fixed string and leave buffer untouched.
    info.insert(LocalizedDescriptionKey, QString::fromLocal8Bit(strerror_r(errnum, buffer, sizeof buffer)));
    if (!path.isEmpty())
        info.insert(FilePathKey, path);
    return Error(PosixDomain, errnum, info);
}

QString Error::localizedDescription() const
{
    return m_userInfo.value(LocalizedDescriptionKey).toString();
}

QString Error::userInfoDescription() const
{
    return describe(m_userInfo);
}

void Error::setUnderlyingError(const Error& underlying)
{
    // Stores a const copy, so later changes to the argument do not reach it.
    m_underlying = std::make_shared<const Error>(underlying);
}
