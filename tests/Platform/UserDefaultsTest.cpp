/*
 * Checks a key-value store kept in a property list file. Changes must reach the file without a
 * separate save call, and lookups fall back to registered or system values when a key is not
 * stored. The rest covers bad input: a damaged file, one nested too deep, or a link or pipe in its
 * place must read as empty, and the next change must put a regular file there without touching
 * what a link points to.
 */
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "support/HostileEntries.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

TEST(UserDefaults, ChangesLandInThePropertyListAtOnce)
{
    TempHome home;
    const QString path = home.file("Library/Preferences/com.velmora.Pomvex.plist");
    UserDefaults defaults(path);
    defaults.setObject("WipeTimes", qint64(7));
    defaults.setObject("Bookmark__Users_me", QByteArray("data"));

    // Read with PropertyList and not through defaults, so the check sees what is on disk and not a
    // value held in memory.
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
    // A stored value takes precedence over the registered one, whichever was given first.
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
    // The garbage is no obstacle to writing: the change produces a complete, readable list that
    // holds the new key.
    defaults.setObject("k", QStringLiteral("v"));
    EXPECT_EQ(PropertyList::readDictionary(path)->value("k").toString(), "v");
}

TEST(UserDefaults, PreferredLanguagesComeFromTheSystemUnlessStored)
{
    TempHome home;
    UserDefaults defaults(home.file("d.plist"));
    // Nothing is stored or registered here, so the list has to come from the system.
    EXPECT_FALSE(defaults.objectForKey("AppleLanguages").toList().isEmpty());
    defaults.setObject("AppleLanguages", QVariantList{QStringLiteral("zh-Hans-CN")});
    EXPECT_EQ(defaults.objectForKey("AppleLanguages").toList().value(0).toString(), "zh-Hans-CN");
}

TEST(UserDefaults, ALinkOrPipeInPlaceOfTheFileIsReplacedNeverFollowed)
{
    TempHome home;
    // The document is itself a valid property list. If the link were followed on reading, the key
    // "mine" would show up in the defaults and the emptiness check below would fail.
    const QByteArray documentBytes = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>mine</key>"
                                     "<string>my own text</string></dict></plist>";
    const QString document = home.writeFile("Documents/Keep.plist", documentBytes);
    const QString linked = home.file("Library/Preferences/linked.plist");
    const QString piped = home.file("Library/Preferences/piped.plist");
    ASSERT_TRUE(makeLink(document, linked));
    ASSERT_TRUE(makeFifo(piped));

    for (const QString& path : {linked, piped}) {
        std::unique_ptr<UserDefaults> defaults;
        // Opening a pipe for reading normally blocks until a writer appears, so construction and
        // the first change each run under a time limit of 5000 ms instead of stalling the whole
        // test run.
        ASSERT_TRUE(finishesWithin(5000, path, [&] { defaults = std::make_unique<UserDefaults>(path); }))
            << "reading the defaults hangs: " << path.toStdString();
        EXPECT_TRUE(defaults->dictionaryRepresentation().isEmpty()) << path.toStdString();
        ASSERT_TRUE(finishesWithin(5000, path, [&] { defaults->setObject("WipeTimes", qint64(3)); }));
        // The entry itself must now be a regular file holding only the new key: neither the link
        // nor the pipe survives.
        EXPECT_EQ(entryType(path), S_IFREG) << path.toStdString();
        EXPECT_EQ(PropertyList::readDictionary(path), (QVariantMap{{"WipeTimes", qint64(3)}})) << path.toStdString();
    }
    // Writing through the link would have changed the document, so its bytes are compared with the
    // original.
    QFile kept(document);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), documentBytes);
}

TEST(UserDefaults, AFileNestedTooDeepReadsAsEmpty)
{
    TempHome home;
    // The 10000 arrays are properly opened and closed, so the depth and not a syntax error is what
    // makes the file read as empty.
    const QString path = home.writeFile("d.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>"
                                                   + QByteArray("<array>").repeated(10000) + QByteArray("</array>").repeated(10000)
                                                   + "</dict></plist>");
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_FALSE(defaults.objectForKey("k").isValid());
}
