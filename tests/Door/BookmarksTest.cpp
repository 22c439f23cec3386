/*
 * Checks how the deleter restores, renews, saves and drops security bookmarks kept in the user
 * defaults, and how the Linux service tells whether a bookmark still fits its item. The fixture
 * tests fill the defaults and the fake service before they build the deleter, because stored
 * bookmarks are resolved while it is being made. The last test uses the real service on a
 * temporary home, without a deleter.
 */
#include "Door/GetAuthorization.h"

#include "Platform/BookmarkService.h"
#include "support/DeleterHarness.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class BookmarksTest : public ::testing::Test
{
protected:
    // Lets go of the deleter while the harness it was built from is still alive.
    ~BookmarksTest() override { deleter.reset(); }

    DeleterHarness harness;
    UserDefaults& defaults = harness.defaults;
    FakeBookmarkService& bookmarks = harness.bookmarks;
    // Null until a test calls makeDeleter(), so each test must store its bookmarks first.
    std::unique_ptr<GetAuthorization> deleter;
};

TEST_F(BookmarksTest, RestoresStoredBookmarksUnderThePathsOfTheirKeys)
{
    // A key is "Bookmark_" plus the path with "/" turned into "_": "/Users/me/Data" gives
    // "Bookmark__Users_me_Data".
    defaults.setObject("Bookmark__Users_me_Data", FakeBookmarkService::dataFor("/Users/me/Data"));
    defaults.setObject("Bookmark__Users_me_my_files", FakeBookmarkService::dataFor("/Users/me/my_files"));
    // Two entries to pass over: this one has the prefix but holds a string, the next holds data
    // but lacks the prefix.
    defaults.setObject("Bookmark__Users_me_text", QString("not data"));
    defaults.setObject("Other", FakeBookmarkService::dataFor("/Users/me/Other"));
    deleter = harness.makeDeleter();

    const QHash<QString, QString> scopes = deleterInside(deleter).activeSecurityScopes();
    EXPECT_EQ(scopes.size(), 2);
    EXPECT_EQ(scopes.value("/Users/me/Data"), "/Users/me/Data");
    EXPECT_EQ(scopes.value("/Users/me/my/files"), "/Users/me/my_files"); // the key cannot tell "_" from "/"
    EXPECT_EQ(bookmarks.resolved().size(), 2);
    EXPECT_EQ(deleterInside(deleter).authorizedPaths(), (QSet<QString>{"/Users/me/Data", "/Users/me/my/files"}));
    EXPECT_TRUE(deleterInside(deleter).hasSecurityScopeForPath("/Users/me/Data"));
    EXPECT_FALSE(deleterInside(deleter).hasSecurityScopeForPath("/never/registered"));
    EXPECT_TRUE(bookmarks.created().isEmpty());
}

TEST_F(BookmarksTest, RenewsAStaleBookmarkForTheItemItFound)
{
    const QByteArray stale = FakeBookmarkService::dataFor("/Users/me/my_files");
    // Marks these bytes as stale, not the path, so a bookmark newly made for the same item counts
    // as fresh.
    bookmarks.staleData.insert(stale);
    defaults.setObject("Bookmark__Users_me_my_files", stale);
    deleter = harness.makeDeleter();

    // The new bookmark is made for the path the old one resolved to; the key alone would have
    // given "/Users/me/my/files".
    EXPECT_EQ(bookmarks.created(), QStringList{"/Users/me/my_files"});
    const QVariant renewed = defaults.objectForKey("Bookmark__Users_me_my_files");
    EXPECT_NE(renewed.toByteArray(), stale);
    EXPECT_TRUE(renewed.toByteArray().startsWith("bookmark:/Users/me/my_files|"));
    EXPECT_TRUE(deleterInside(deleter).hasSecurityScopeForPath("/Users/me/my_files"));
}

TEST_F(BookmarksTest, GivesUpOnABookmarkThatIsStaleEvenWhenNew)
{
    // Staleness tied to the path also hits the replacement bookmark, so renewing cannot help.
    bookmarks.stalePaths.insert("/Users/me/Data");
    defaults.setObject("Bookmark__Users_me_Data", FakeBookmarkService::dataFor("/Users/me/Data"));
    deleter = harness.makeDeleter();

    // One renewal is tried, then the scope is given up; repeating it would never end.
    EXPECT_EQ(bookmarks.created().size(), 1);
    EXPECT_FALSE(deleterInside(deleter).hasSecurityScopeForPath("/Users/me/Data"));
    EXPECT_FALSE(deleterInside(deleter).saveSecurityBookmarkForPath("/Users/me/Data"));
}

TEST_F(BookmarksTest, SavesUnderThePathKeyAndCleansUpOnlyBookmarks)
{
    defaults.setObject("keepMe", QString("x"));
    deleter = harness.makeDeleter();

    EXPECT_TRUE(deleterInside(deleter).saveSecurityBookmarkForPath("/Users/me/my_files"));
    EXPECT_TRUE(defaults.objectForKey("Bookmark__Users_me_my_files").toByteArray().startsWith("bookmark:/Users/me/my_files|"));
    EXPECT_EQ(deleterInside(deleter).securityBookmarks().size(), 1);

    // Makes creation fail for this path, and the caller must receive the error.
    bookmarks.unreachable.insert("/gone");
    Error error;
    EXPECT_FALSE(deleterInside(deleter).saveSecurityBookmarkForPath("/gone", &error));
    EXPECT_EQ(error.domain(), Error::PosixDomain);

    // Cleaning up empties the stored bookmarks, the active scopes and the authorized paths
    // together, but leaves keys without the prefix.
    deleterInside(deleter).cleanupAllSecurityBookmarks();
    EXPECT_TRUE(deleterInside(deleter).securityBookmarks().isEmpty());
    EXPECT_TRUE(deleterInside(deleter).activeSecurityScopes().isEmpty());
    EXPECT_TRUE(deleterInside(deleter).authorizedPaths().isEmpty());
    EXPECT_FALSE(defaults.dictionaryRepresentation().contains("Bookmark__Users_me_my_files"));
    EXPECT_EQ(defaults.objectForKey("keepMe").toString(), "x");
}

TEST(LinuxBookmarks, FindTheSameItemAndNoticeAReplacement)
{
    TempHome home;
    LinuxBookmarkService service;
    const QString file = home.writeFile("item.txt", "x");
    const std::optional<QByteArray> data = service.createBookmarkData(file, BookmarkService::creationWithSecurityScope, nullptr);
    ASSERT_TRUE(data.has_value());

    // Starts as true, so the check below proves that resolving wrote false.
    bool stale = true;
    EXPECT_EQ(service.resolveBookmarkData(*data, 0, &stale, nullptr), std::optional<QString>(file));
    EXPECT_FALSE(stale);

    // Another item under the same name (made before the old one goes, so it cannot reuse its inode).
    home.writeFile("replacement.txt", "y");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(home.file("replacement.txt"), file));
    // The path still resolves, but to another inode, which is reported as stale and not as a
    // failure.
    EXPECT_EQ(service.resolveBookmarkData(*data, 0, &stale, nullptr), std::optional<QString>(file));
    EXPECT_TRUE(stale);

    ASSERT_TRUE(QFile::remove(file));
    Error error;
    EXPECT_FALSE(service.resolveBookmarkData(*data, 0, &stale, &error).has_value());
    EXPECT_FALSE(error.isNull());
    // Malformed data and a missing file give an empty result, also when the caller passes no
    // Error.
    EXPECT_FALSE(service.resolveBookmarkData("garbage", 0, &stale, nullptr).has_value());
    EXPECT_FALSE(service.createBookmarkData(file, 0, nullptr).has_value());
}

} // namespace
