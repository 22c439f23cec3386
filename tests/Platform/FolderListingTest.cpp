/*
 * Checks that a folder listing can outlive the descriptor it was read from. Once readAll has taken
 * in the names, closeDescriptor may follow and nextName still hands them out; resume then attaches
 * a new descriptor without losing the place, while adopt starts over. The last test covers which
 * paths may be opened at all. Listings come in no fixed order, so names are sorted before they are
 * compared.
 */
#include "Platform/FolderListing.h"

#include "support/TempHome.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

// Goes on from wherever the listing stands, so after a partial read it returns only the names not
// yet handed out.
QStringList restOf(FolderListing& folder)
{
    QStringList names;
    while (const char* name = folder.nextName())
        names.append(QFile::decodeName(name));
    return names;
}

// More names than one read of a listing takes in.
QStringList makeManyFiles(const TempHome& home, const QString& folder)
{
    QStringList names;
    for (int i = 0; i < 1500; ++i) {
        names.append(QStringLiteral("a-rather-long-name-to-fill-the-listing-%1.db").arg(i));
        home.writeFile(folder + '/' + names.last());
    }
    // Sorted as strings, like the names the tests collect, so number 10 comes before number 2 on
    // both sides.
    names.sort();
    return names;
}

TEST(FolderListingTest, AListingReadWholeHandsOutEveryNameOnceAfterItsDescriptorIsClosed)
{
    TempHome home;
    const QString root = home.makeDir("Caches");
    const QStringList expected = makeManyFiles(home, "Caches");

    FolderListing folder;
    ASSERT_TRUE(folder.open(AT_FDCWD, QFile::encodeName(root).constData()));
    ASSERT_TRUE(folder.readAll());
    folder.closeDescriptor();
    EXPECT_FALSE(folder.isOpen());
    QStringList names = restOf(folder);
    names.sort();
    EXPECT_EQ(names, expected);
    // A null from nextName ends the loop in restOf; an error of 0 tells that it was the real end
    // and not a failed read.
    EXPECT_EQ(folder.error(), 0);
}

TEST(FolderListingTest, AFolderOpenedAgainGoesOnWhereItsListingWas)
{
    TempHome home;
    const QString root = home.makeDir("Caches");
    const QStringList expected = makeManyFiles(home, "Caches");
    const QByteArray rootBytes = QFile::encodeName(root);

    FolderListing folder;
    ASSERT_TRUE(folder.open(AT_FDCWD, rootBytes.constData()));
    ASSERT_TRUE(folder.readAll());
    QStringList names;
    // Stops in the middle, with 800 of the 1500 names still to come.
    for (int i = 0; i < 700; ++i)
        names.append(QFile::decodeName(folder.nextName()));
    folder.closeDescriptor();

    const int again = FolderListing::openFolder(AT_FDCWD, rootBytes.constData());
    ASSERT_GE(again, 0);
    // The listing is handed the new descriptor and keeps its position. Starting over would add
    // 1500 names to the 700 already taken, and skipping the names in memory would lose some;
    // either breaks the comparison below.
    folder.resume(again);
    EXPECT_EQ(folder.descriptor(), again);
    names += restOf(folder);
    names.sort();
    EXPECT_EQ(names, expected);

    // Taking over a folder lists it from its start.
    folder.adopt(FolderListing::openFolder(AT_FDCWD, rootBytes.constData()));
    EXPECT_EQ(restOf(folder).size(), expected.size());
}

TEST(FolderListingTest, AFinalLinkIsOpenedOnlyWhenFollowingIsAskedFor)
{
    TempHome home;
    home.writeFile("Documents/a.txt");
    home.writeFile("Documents/b.txt");
    const QByteArray link = QFile::encodeName(home.file("link"));
    ASSERT_TRUE(QFile::link(home.file("Documents"), home.file("link")));

    FolderListing folder;
    EXPECT_FALSE(folder.open(AT_FDCWD, link.constData()));
    // Which error comes depends on the open flags: refusing a final link gives ELOOP by itself,
    // but can give ENOTDIR when a directory is demanded as well.
    EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR);
    EXPECT_FALSE(folder.isOpen());
    EXPECT_EQ(folder.nextName(), nullptr);

    // The same object is used again, so a failed open must leave it fit for another.
    ASSERT_TRUE(folder.open(AT_FDCWD, link.constData(), FolderListing::FinalLink::Followed));
    QStringList names = restOf(folder);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.txt", "b.txt"}));

    // A file is no folder, followed or not.
    const QByteArray file = QFile::encodeName(home.file("Documents/a.txt"));
    EXPECT_LT(FolderListing::openFolder(AT_FDCWD, file.constData(), FolderListing::FinalLink::Followed), 0);
    EXPECT_EQ(errno, ENOTDIR);
}

} // namespace
