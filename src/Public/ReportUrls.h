#pragma once

#include <QString>
#include <QUrl>

class UserDefaults;

// The addresses of the usage report and the install report.
//
// The report host is the setting of the user defaults given "ReportHost" (ReportUrls::reportHostKey): the
// scheme and host, with an optional port, of the maker's report endpoint, for example
// "https://www.velmora.com" (the default, ReportUrls::defaultReportHost). Only "https" and "http"
// hosts are used; any other value sends nothing.
class ReportUrls
{
public:
    static const QString reportHostKey;     // "ReportHost"
    static const QString defaultReportHost; // "https://www.velmora.com"

    // The setting's value without a trailing "/", or "" when it is not an http(s) address.
    static QString reportHost(const UserDefaults& defaults);

    // "/actioninfo.php?uid=<uid>&ptype=Trellisphere&action=all&note=<note>" on the report host:
    // the uid as it is, the counters text percent-encoded with noteAllowedCharacters. An invalid
    // URL when none can be formed.
    static QUrl actionRequestUrl(const UserDefaults& defaults, const QString& uid, const QString& countersText);

    // "/userinfo.php?uid=<uid>&ptype=Trellisphere&install=1" on the report host, the whole text
    // percent-encoded with queryAllowedCharacters. An invalid URL when none can be formed.
    static QUrl installRequestUrl(const UserDefaults& defaults, const QString& uid);

    // Every character outside allowed is written as the percent-encoded bytes of its UTF-8 form
    // (upper-case hexadecimal). allowed holds ASCII characters only.
    static QString percentEncode(const QString& text, const char* allowed);

    // The characters a URL query may hold as they are: ASCII letters and digits and
    // "!$&'()*+,-./:;=?@_~".
    static const char queryAllowedCharacters[];
    // The same less "?", "=", "&", "+", '"', "{", "}", " ", ":" and ",", so that a JSON text stays
    // one query value: ASCII letters and digits and "-._~!$'()*;/@".
    static const char noteAllowedCharacters[];
};
