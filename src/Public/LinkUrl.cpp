/*
 * Finds a web link by key in a table grouped by language. The English text is the starting answer,
 * and a non-empty text for the user's first preferred language replaces it. Missing entries and
 * values of another type are treated alike, as no link.
 */
#include "Public/LinkUrl.h"

#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// The text under key in the language's dictionary; nothing when either is missing or the value is
// not text.
std::optional<QString> linkIn(const QVariantMap& table, const QString& language, const QString& key)
{
    // A missing language yields an invalid QVariant, which fails the type check just as a wrong
    // type does.
    const QVariant dictionary = table.value(language);
    if (dictionary.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant value = dictionary.toMap().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString firstPreferredLanguage(const UserDefaults& defaults)
{
    const QVariant languages = defaults.objectForKey(QStringLiteral("AppleLanguages"));
    // The list may arrive as a string list or as a list of variants; an empty one gives an empty
    // language in both cases, which leaves the English link.
    if (languages.typeId() == QMetaType::QStringList)
        return languages.toStringList().value(0);
    if (languages.typeId() != QMetaType::QVariantList)
        return QString();
    const QVariantList list = languages.toList();
    if (list.isEmpty() || list.first().typeId() != QMetaType::QString)
        return QString();
    return list.first().toString();
}

} // namespace

std::optional<QString> LinkUrl::GetUrl(const UserDefaults& defaults, const QString& key)
{
    const QString language = firstPreferredLanguage(defaults);
    const QVariantMap table =
        PropertyList::readDictionary(PlatformFolders::resourcePath(QStringLiteral("StringMessage.plist")))
            .value_or(QVariantMap());
    std::optional<QString> link = linkIn(table, QStringLiteral("en"), key);
    if (!language.isEmpty()) {
        // The tag must match a table key exactly, as no shorter form is tried.
        const std::optional<QString> localized = linkIn(table, language, key);
        if (localized && !localized->isEmpty())
            link = localized;
    }
    return link;
}
