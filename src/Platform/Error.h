#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

// An error object as our operations hand it back through an optional out-parameter:
// a domain, a code and a user-info dictionary whose localized-description entry holds the message.
class Error
{
public:
    // The platform's well-known domains and user-info keys.
    static const QString CocoaDomain;             // "NSCocoaErrorDomain"
    static const QString PosixDomain;             // "NSPOSIXErrorDomain"
    static const QString LocalizedDescriptionKey; // "NSLocalizedDescription"
    static const QString FilePathKey;             // "NSFilePath"

    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {});

    // A POSIX error (domain PosixDomain, code errnum) with the system's message and, when given,
    // the path under FilePathKey.
    static Error posix(int errnum, const QString& path = QString());

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    QVariantMap& userInfo() { return m_userInfo; }
    QString localizedDescription() const;

    // The user-info dictionary on one line, as the logs show it: "{key = value; ...}" with the
    // keys in order, a nested dictionary in braces and a list as "(a, b)".
    QString userInfoDescription() const;

    // The error this one was caused by (the platform's underlying-error key), if any.
    const Error* underlyingError() const { return m_underlying.get(); }
    void setUnderlyingError(const Error& underlying);

    bool isNull() const { return m_domain.isEmpty(); }
    bool is(const QString& domain, qint64 code) const { return m_domain == domain && m_code == code; }

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
    std::shared_ptr<const Error> m_underlying;
};

// Stores e into *out when out is not null; our "optional error out" idiom.
inline void setError(Error* out, const Error& e)
{
    if (out)
        *out = e;
}
