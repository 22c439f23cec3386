#include "Platform/DirectoryEnumerator.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList names(const QString& folder)
{
    QStringList listed;
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(folder))
        listed.append(entry.name);
    return listed;
}

} // namespace

// The names alone, in the order and with the entries of the full listing: hidden ones and links
// included, never "." or "..", a folder given as a link listed through it.
TEST(DirectoryEnumeratorNamesTest, NamesAreTheFullListingsNames)
{
    TempHome home;
    home.writeFile("root/file");
    home.writeFile("root/.hidden");
    home.makeDir("root/Folder");
    home.writeFile("root/Ünïcode name");
    QFile::link(home.file("root/Folder"), home.file("root/link"));
    QFile::link(home.file("root"), home.file("linked-root"));

    const QStringList listed = DirectoryEnumerator::namesInDirectory(home.file("root"));
    EXPECT_EQ(listed, names(home.file("root")));
    QStringList sorted = listed;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{".hidden", "Folder", "file", "link", "Ünïcode name"}));
    EXPECT_EQ(DirectoryEnumerator::namesInDirectory(home.file("linked-root")), listed);
}

TEST(DirectoryEnumeratorNamesTest, NothingForWhatCannotBeListed)
{
    TempHome home;
    home.writeFile("file");
    home.makeDir("empty");
    for (const QString& path : {QString(), home.file("missing"), home.file("file"), home.file("empty")})
        EXPECT_TRUE(DirectoryEnumerator::namesInDirectory(path).isEmpty()) << qPrintable(path);
}
