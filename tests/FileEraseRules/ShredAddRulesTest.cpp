// Which chosen paths the shredder list takes: the canonical form, the refused roots however they
// are spelled, duplicates, and the NTFS refusal of a whole batch.
#include "Platform/ScanFileSystem.h"
#include "RightView/FileErase/Rules/ShredAddRules.h"
#include "support/FakePathFileSystem.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ShredAddRulesTest : public ::testing::Test
{
protected:
    ShredAddRulesTest()
    {
        home.writeFile(QStringLiteral("doc.txt"), "secret");
        home.writeFile(QStringLiteral("real/inner.txt"), "inner");
        home.makeDir(QStringLiteral("sub"));
        QFile::link(home.file(QStringLiteral("real")), home.file(QStringLiteral("linkdir")));
        QFile::link(QStringLiteral("/"), home.file(QStringLiteral("toroot")));
    }

    QString at(const QString& relative) const { return home.file(relative); }

    TempHome home;
    FakePathFileSystem fileSystems;
    ShredAddRules rules{systemScanFiles(), fileSystems};
};

} // namespace

TEST_F(ShredAddRulesTest, RootsAndTheHomeFolderAreRefusedHoweverTheyAreSpelled)
{
    const QString parent = QFileInfo(home.path()).path();
    const struct {
        QString spelled;
        QString canonical;
    } refused[] = {
        {"/", "/"},
        {"//", "/"},
        {"/.", "/"},
        {"///./", "/"},
        {"/usr/..", "/"},
        {"/usr/", "/usr"},
        {"//usr//", "/usr"},
        {"/etc/.", "/etc"},
        {"/usr/bin/../../etc", "/etc"},
        {home.path(), home.path()},
        {home.path() + "/", home.path()},
        {home.path() + "/.", home.path()},
        {home.path() + "/sub/..", home.path()},
        {home.path() + "//sub/../", home.path()},
        {at("toroot/."), "/"},
        {parent, parent},
        // The home's own system folder: what lies in it may be erased, never the folder whole.
        {at("Library"), at("Library")},
        {at("sub/../Library/"), at("Library")},
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path.spelled.toStdString());
        const QString canonical = rules.canonicalPath(path.spelled);
        EXPECT_EQ(canonical, path.canonical);
        EXPECT_TRUE(rules.isRefusedRoot(canonical, home.path()));
    }
    // The Mac's second-level system roots, in their canonical form.
    for (const char* root : {"/private/var", "/private/etc", "/private/tmp", "/Users", "/Applications", "/System"})
        EXPECT_TRUE(rules.isRefusedRoot(QString::fromLatin1(root), home.path())) << root;
}

TEST_F(ShredAddRulesTest, ItemsInsideTheHomeFolderAreTakenInTheirCanonicalForm)
{
    const struct {
        QString spelled;
        QString canonical;
    } taken[] = {
        {at("doc.txt"), at("doc.txt")},
        {home.path() + "//doc.txt", at("doc.txt")},
        {at("sub/"), at("sub")},
        {at("sub/../doc.txt"), at("doc.txt")},
        // A link in the folder part is resolved; a final link stays the link it is.
        {at("linkdir/inner.txt"), at("real/inner.txt")},
        {at("toroot"), at("toroot")},
        {at("toroot/"), at("toroot")},
        {"/Volumes/USB/file", "/Volumes/USB/file"},
        {at("Library/Caches"), at("Library/Caches")},
    };
    for (const auto& path : taken) {
        SCOPED_TRACE(path.spelled.toStdString());
        const QString canonical = rules.canonicalPath(path.spelled);
        EXPECT_EQ(canonical, path.canonical);
        EXPECT_FALSE(rules.isRefusedRoot(canonical, home.path()));
    }
}

TEST_F(ShredAddRulesTest, ABatchSkipsDuplicatesAndEndsAtARefusedRoot)
{
    const QString doc = at("doc.txt");
    const QString sub = at("sub");
    const struct {
        const char* what;
        QStringList chosen;
        QStringList listed;
        QStringList added;
        bool ended;
    } cases[] = {
        {"two new items", {doc, sub}, {}, {doc, sub}, false},
        {"the same item twice", {doc, home.path() + "//doc.txt"}, {}, {doc}, false},
        {"an item already listed", {sub + "/", doc}, {sub}, {doc}, false},
        {"the root alone", {"/"}, {}, {}, true},
        {"a root ends the adding", {doc, "//", sub}, {}, {doc}, true},
        {"the home folder ends the adding", {doc, home.path() + "/.", sub}, {}, {doc}, true},
    };
    for (const auto& batch : cases) {
        SCOPED_TRACE(batch.what);
        const ShredAddRules::Outcome outcome = rules.judge(batch.chosen, batch.listed, home.path());
        EXPECT_FALSE(outcome.refusedForNtfs);
        EXPECT_EQ(outcome.endedAtRoot, batch.ended);
        QStringList added;
        for (const ShredAddRules::Addition& addition : outcome.additions)
            added << addition.path;
        EXPECT_EQ(added, batch.added);
    }
}

TEST_F(ShredAddRulesTest, TheFolderFlagFollowsAFinalLink)
{
    const ShredAddRules::Outcome outcome =
        rules.judge({at("doc.txt"), at("sub"), at("linkdir"), at("gone")}, {}, home.path());
    ASSERT_EQ(outcome.additions.size(), 4);
    EXPECT_FALSE(outcome.additions.at(0).isFolder);
    EXPECT_TRUE(outcome.additions.at(1).isFolder);
    EXPECT_TRUE(outcome.additions.at(2).isFolder);
    EXPECT_EQ(outcome.additions.at(2).path, at("linkdir"));
    EXPECT_FALSE(outcome.additions.at(3).isFolder);
}

TEST_F(ShredAddRulesTest, AnItemOnNtfsAnywhereInTheBatchRefusesTheWholeBatch)
{
    fileSystems.setType(at("sub"), QStringLiteral("ntfs3"));
    const ShredAddRules::Outcome outcome =
        rules.judge({at("doc.txt"), at("sub/x"), at("real")}, {}, home.path());
    EXPECT_TRUE(outcome.refusedForNtfs);
    EXPECT_TRUE(outcome.additions.isEmpty());
    EXPECT_TRUE(fileSystems.asked.contains(at("sub/x")));
}

TEST(ShredNtfsType, TypesThatNameNtfs)
{
    const struct {
        const char* type;
        const char* deviceType;
        bool ntfs;
    } cases[] = {
        {"ntfs", "", true},
        {"ntfs3", "", true},
        {"NTFS", "", true},
        {"fuse.ntfs-3g", "", true},
        {"fuseblk", "ntfs", true},
        {"fuseblk", "exfat", false},
        {"fuseblk", "", false},
        {"ext4", "ntfs", false},
        {"vfat", "", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.type) + "/" + each.deviceType);
        EXPECT_EQ(ShredAddRules::isNtfsType(QString::fromLatin1(each.type), QString::fromLatin1(each.deviceType)),
                  each.ntfs);
    }
}
