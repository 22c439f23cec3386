/*
 * Builds each report address in three stages: the host setting is read and checked, the path and
 * query are joined to it as percent-encoded text, and the result is parsed into a QUrl. An empty
 * host ends either builder early, and text that does not parse also gives an invalid QUrl, so
 * callers have a single failure to test. Nothing is cached, so a changed setting applies from the
 * next call.
 */
#include "Public/ReportUrls.h"

#include "Platform/UserDefaults.h"

#include <cstring>

const QString ReportUrls::reportHostKey = QStringLiteral("ReportHost");
const QString ReportUrls::defaultReportHost = QStringLiteral("https://www.velmora.com");

const char ReportUrls::queryAllowedCharacters[] = "!$&'()*+,-./:;=?@_~";
const char ReportUrls::noteAllowedCharacters[] = "-._~!$'()*;/@";

namespace {

QUrl urlFromText(const QString& text)
{
    // The text is already encoded as it must go on the wire: fromEncoded keeps it as it is, where
    // the string constructor would encode parts of it again.
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

} // namespace

QString ReportUrls::reportHost(const UserDefaults& defaults)
{
    const QVariant value = defaults.objectForKey(reportHostKey);
    // A value that is not a string, or is only blanks, counts as unset and falls back to the
    // default host.
    QString host = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
    if (host.isEmpty())
        host = defaultReportHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!host.startsWith(QLatin1String("https://")) && !host.startsWith(QLatin1String("http://")))
        return QString();
    return host;
}

QUrl ReportUrls::actionRequestUrl(const UserDefaults& defaults, const QString& uid, const QString& countersText)
{
    const QString host = reportHost(defaults);
    if (host.isEmpty())
        return QUrl();
    // Only the note is encoded: {"a":1} becomes %7B%22a%22%3A1%7D, so its punctuation cannot end
    // the query value.
    return urlFromText(host + QStringLiteral("/actioninfo.php?uid=") + uid
                       + QStringLiteral("&ptype=Trellisphere&action=all&note=")
                       + percentEncode(countersText, noteAllowedCharacters));
}

QUrl ReportUrls::installRequestUrl(const UserDefaults& defaults, const QString& uid)
{
    const QString host = reportHost(defaults);
    if (host.isEmpty())
        return QUrl();
    return urlFromText(percentEncode(
        host + QStringLiteral("/userinfo.php?uid=") + uid + QStringLiteral("&ptype=Trellisphere&install=1"),
        queryAllowedCharacters));
}

QString ReportUrls::percentEncode(const QString& text, const char* allowed)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // strchr also matches the terminating null of allowed, so without the zero test a null
        // byte would pass as plain.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || (byte != 0 && std::strchr(allowed, byte) != nullptr);
        if (plain) {
            encoded.append(c);
        } else {
            encoded.append('%');
            encoded.append(hexDigits[byte >> 4]);
            encoded.append(hexDigits[byte & 0x0F]);
        }
    }
    return QString::fromLatin1(encoded);
}
