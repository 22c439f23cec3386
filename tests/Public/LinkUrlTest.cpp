/*
 * Checks the lookup of a link by key in a table of languages: the first preferred language is
 * tried, then English, and if neither has a usable text the answer is nullopt. The fixture points
 * the resources folder at a temporary one and keeps the language setting in a temporary defaults
 * file, so a test writes both before it calls LinkUrl::GetUrl. The last test reads the table in
 * the source tree instead, checks its entries and then looks up a link through it.
 */
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Public/LinkUrl.h"
#include "support/TempHome.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class LinkTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resources = home.makeDir("Resources");
        PlatformFolders::setResourcesDirectory(resources);
    }
    void TearDown() override
    {
        // The folder is set through a static function and outlives the fixture; without this
        // reset, later tests would still look in this test's folder.
        PlatformFolders::setResourcesDirectory(QString());
    }

    void writeTable(const QVariantMap& table)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(PropertyList::writeFile(resources + "/StringMessage.plist", table));
    }
    void setLanguages(const QVariantList& languages) { defaults.setObject("AppleLanguages", languages); }

    TempHome home;
    QString resources;
    // Must stay below home, whose path the initializer uses: members are built in the order of
    // declaration.
    UserDefaults defaults{home.file("Library/Preferences/defaults.plist")};
};

// The gaps are the cases: zh-Hans-CN has an empty SupportTeam and no OnlineHelp, English lacks
// UpdateURL, and fr holds a number. VersionCheck stands beside the languages and not inside one,
// so asking for it as a link finds nothing.
const QVariantMap table{
    {"VersionCheck", qint64(100)},
    {"en",
     QVariantMap{{"AboutURL", QStringLiteral("https://en/about")},
                 {"SupportTeam", QStringLiteral("https://en/support")},
                 {"OnlineHelp", QStringLiteral("https://en/help")}}},
    {"zh-Hans-CN",
     QVariantMap{{"AboutURL", QStringLiteral("https://zh/about")},
                 {"SupportTeam", QString("")},
                 {"UpdateURL", QStringLiteral("https://zh/update")}}},
    {"fr", QVariantMap{{"AboutURL", qint64(42)}}},
};

} // namespace

TEST_F(LinkTable, FirstPreferredLanguageElseEnglish)
{
    writeTable(table);
    const struct {
        QVariantList languages;
        const char* key;
        std::optional<QString> link;
    } cases[] = {
        {{"zh-Hans-CN", "en"}, "AboutURL", QStringLiteral("https://zh/about")},
        {{"zh-Hans-CN"}, "SupportTeam", QStringLiteral("https://en/support")}, // "" falls back
        {{"zh-Hans-CN"}, "OnlineHelp", QStringLiteral("https://en/help")},     // key missing
        {{"zh-Hans-CN"}, "UpdateURL", QStringLiteral("https://zh/update")},    // only the language has it
        {{"zh-Hans-CN"}, "InstallURL", std::nullopt},                          // neither has it
        {{"de-DE", "zh-Hans-CN"}, "AboutURL", QStringLiteral("https://en/about")}, // only the first counts
        {{}, "AboutURL", QStringLiteral("https://en/about")},
        {{"fr"}, "AboutURL", QStringLiteral("https://en/about")}, // a value that is no text is no link
        {{"en"}, "VersionCheck", std::nullopt},
    };
    for (const auto& c : cases) {
        setLanguages(c.languages);
        EXPECT_EQ(LinkUrl::GetUrl(defaults, QLatin1String(c.key)), c.link)
            << c.key << " for " << QVariant(c.languages).toStringList().join(',').toStdString();
    }
}

TEST_F(LinkTable, ReadAfreshAtEveryCallAndNothingWithoutTheResource)
{
    setLanguages({"en"});
    EXPECT_EQ(LinkUrl::GetUrl(defaults, "AboutURL"), std::nullopt);
    writeTable(table);
    EXPECT_EQ(LinkUrl::GetUrl(defaults, "AboutURL"), QStringLiteral("https://en/about"));
    // Replaces the same file; a table kept in memory from the call before would still give the old
    // link.
    writeTable({{"en", QVariantMap{{"AboutURL", QStringLiteral("https://en/new")}}}});
    EXPECT_EQ(LinkUrl::GetUrl(defaults, "AboutURL"), QStringLiteral("https://en/new"));
}

TEST_F(LinkTable, BundledTableHasEveryLinkForEveryLanguage)
{
    // The macro has to be a string literal, as it is joined with the path at compile time.
    const QString bundled = QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/StringMessage.plist");
    const std::optional<QVariantMap> plist = PropertyList::readDictionary(bundled);
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->value("IsFristTime"), QVariant(QStringLiteral("0")));
    EXPECT_EQ(plist->value("VersionCheck").typeId(), QMetaType::LongLong);
    ASSERT_TRUE(plist->contains("en"));
    for (auto it = plist->cbegin(); it != plist->cend(); ++it) {
        if (it.key() == "IsFristTime" || it.key() == "VersionCheck")
            continue;
        ASSERT_EQ(it.value().typeId(), QMetaType::QVariantMap) << it.key().toStdString();
        const QVariantMap links = it.value().toMap();
        for (const char* key : {"IniURL", "UpdateURL", "InstallURL", "SupportTeam", "OnlineHelp", "AboutURL"}) {
            // A missing key becomes an empty string and fails the prefix check, so presence and
            // form are tested together.
            const QString link = links.value(QLatin1String(key)).toString();
            EXPECT_TRUE(link.startsWith("https://")) << it.key().toStdString() << " " << key;
        }
    }

    // The program reads it through the link table, in the user's language.
    PlatformFolders::setResourcesDirectory(QFileInfo(bundled).absolutePath());
    setLanguages({"zh-Hans-CN"});
    const std::optional<QString> about = LinkUrl::GetUrl(defaults, "AboutURL");
    ASSERT_TRUE(about);
    // English is the fallback, so an equal link could mean that the zh-Hans-CN entry was never
    // used.
    EXPECT_NE(*about, plist->value("en").toMap().value("AboutURL").toString());
}
