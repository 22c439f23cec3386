#pragma once

#include <QString>
#include <optional>

class UserDefaults;

// The program's web links, looked up in the per-language link table of the application's resource
// "StringMessage.plist": a dictionary from language tag to a dictionary of link key → URL text,
// always with an "en" entry. The table is read afresh at every call.
class LinkUrl
{
public:
    LinkUrl() = delete;

    // The link for key in the user's first preferred language ("AppleLanguages" of the defaults given), or the English
    // one when that language has no dictionary, lacks the key or holds "" for it; nothing when the
    // English dictionary has no value either. Only text values count as links.
    static std::optional<QString> GetUrl(const UserDefaults& defaults, const QString& key);
};
