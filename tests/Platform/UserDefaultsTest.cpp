#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(UserDefaults, ChangesLandInThePropertyListAtOnce)
{
    TempHome home;
    const QString path = home.file("Library/Preferences/com.velmora.Pomvex.plist");
    UserDefaults defaults(path);
    defaults.setObject("WipeTimes", qint64(7));
    defaults.setObject("Bookmark__Users_me", QByteArray("data"));

    const std::optional<QVariantMap> stored = PropertyList::readDictionary(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("WipeTimes").toLongLong(), 7);
    EXPECT_EQ(stored->value("Bookmark__Users_me").toByteArray(), QByteArray("data"));

    defaults.removeObject("WipeTimes");
    EXPECT_FALSE(PropertyList::readDictionary(path)->contains("WipeTimes"));
    // A second instance (another run) reads what the first wrote.
    EXPECT_EQ(UserDefaults(path).objectForKey("Bookmark__Users_me").toByteArray(), QByteArray("data"));
}

TEST(UserDefaults, RegisteredValuesAnswerOnlyForAbsentKeys)
{
    TempHome home;
    UserDefaults defaults(home.file("d.plist"));
    defaults.registerDefaults({{"ReportHost", QStringLiteral("default")}});
    EXPECT_EQ(defaults.objectForKey("ReportHost").toString(), "default");
    defaults.setObject("ReportHost", QStringLiteral("set"));
    EXPECT_EQ(defaults.objectForKey("ReportHost").toString(), "set");
    EXPECT_FALSE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_FALSE(defaults.objectForKey("missing").isValid());
}

TEST(UserDefaults, DamagedFileReadsAsEmptyAndIsReplacedOnTheNextChange)
{
    TempHome home;
    const QString path = home.writeFile("d.plist", "garbage");
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    defaults.setObject("k", QStringLiteral("v"));
    EXPECT_EQ(PropertyList::readDictionary(path)->value("k").toString(), "v");
}

TEST(UserDefaults, PreferredLanguagesComeFromTheSystemUnlessStored)
{
    TempHome home;
    UserDefaults defaults(home.file("d.plist"));
    EXPECT_FALSE(defaults.objectForKey("AppleLanguages").toList().isEmpty());
    defaults.setObject("AppleLanguages", QVariantList{QStringLiteral("zh-Hans-CN")});
    EXPECT_EQ(defaults.objectForKey("AppleLanguages").toList().value(0).toString(), "zh-Hans-CN");
}
