// The duplicate finder on a Mac-shaped disk, as the user "demo": the search of a folder and the
// removal of copies through the guarded deleter.

#include "Program/ProgramServices.h"
#include "RightView/Duplicate/Tool/DuplicateDeletion.h"
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"
#include "support/FakeAlertPresenter.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link counts as an entry itself, even when its target is gone.
bool entryExists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

TEST(DuplicateFinder, FindsTheCopiesAndRemovesAllButOne)
{
    // Declared before the program, which keeps a pointer to it, so it is destroyed after the
    // program.
    FakeAlertPresenter alerts;
    ProgramServices program(platformWith({.alerts = &alerts}));
    DuplicateFilesOpt front(duplicateFind::Services::from(program.services()));
    front.setSearchOption({false, false});
    front.beginSearchAtPath(QStringLiteral("/Users/demo/Dup"), 0);
    // The tree is read straight after the call, so the test relies on the search having finished
    // when beginSearchAtPath returns.
    const std::shared_ptr<SimpleTreeNode> root = front.getDuplicateFiles();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->numberOfChildren(), 1);
    const TreeNodePtr group = root->childAtIndex(0);
    // Only the prefix is checked, because the group may be named after beach.jpg or beach (1).jpg.
    EXPECT_TRUE(SimpleTreeNode::dataOf(group.get()).name.startsWith("beach"));
    QStringList paths;
    std::vector<DuplicateCopy> copies;
    for (const TreeNodePtr& leaf : group->children()) {
        paths << SimpleTreeNode::dataOf(leaf.get()).name;
        copies.push_back(DuplicateCopy{SimpleTreeNode::dataOf(leaf.get()).file, nullptr});
    }
    // Only the names are sorted. The copies keep the tree's order, so copies[0] to copies[2] below
    // need not match the sorted paths.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/Users/demo/Dup/Downloads/beach (1).jpg", "/Users/demo/Dup/Downloads/beach.jpg",
                                  "/Users/demo/Dup/Photos/beach.jpg"}));

    // Every copy checked: all go but the last, which no deletion removes.
    std::vector<DuplicateDeletion::Item> items;
    // With three copies, each item carries the other two, each paired with true to mark it as
    // checked too.
    for (const DuplicateCopy& copy : copies) {
        DuplicateDeletion::Item item{copy, {}};
        for (const DuplicateCopy& other : copies)
            if (!(other == copy))
                item.others.emplace_back(other, true);
        items.push_back(item);
    }
    DuplicateDeletion deletion(DuplicateDeletion::Services::from(program.services()));
    std::atomic<bool> stop{false};
    std::vector<DuplicateDeletion::Outcome> outcomes;
    // The callback appends without a lock and the outcomes are compared right after run returns,
    // so the reports must arrive one at a time and before that return.
    deletion.run(items, stop, {[&](size_t, DuplicateDeletion::Outcome outcome, const QString&) { outcomes.push_back(outcome); }});
    // The first copy goes while two others remain, the second while one remains. The third has
    // none left on disk, so it is kept although it was checked.
    EXPECT_EQ(outcomes, (std::vector<DuplicateDeletion::Outcome>{DuplicateDeletion::Outcome::Removed,
                                                                  DuplicateDeletion::Outcome::Removed,
                                                                  DuplicateDeletion::Outcome::LastCopy}));
    EXPECT_FALSE(entryExists(copies[0].path()));
    EXPECT_FALSE(entryExists(copies[1].path()));
    EXPECT_TRUE(entryExists(copies[2].path()));
    EXPECT_TRUE(entryExists("/Users/demo/Dup/Documents/other.jpg"));
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST(DuplicateFinder, AHomeSearchLeavesTheHomesLibraryOut)
{
    // A browser's history database, and two copies of it the user keeps in Documents.
    QByteArray history(64 * 1024, Qt::Uninitialized);
    // The cast keeps the low byte. Without i / 251 the pattern would repeat every 256 bytes; with
    // it, byte 0 is 0 but byte 256 is 1.
    for (int i = 0; i < history.size(); ++i)
        history[i] = char(i * 31 + i / 251);
    const QStringList paths{"/Users/demo/Library/Application Support/Firefox/Profiles/demo.default/places.sqlite",
                            "/Users/demo/Documents/places backup.sqlite", "/Users/demo/Documents/places backup 2.sqlite"};
    for (const QString& path : paths) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        // The file closes at the end of each pass, so all three are fully written before the
        // search reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(history);
    }

    ProgramServices program;
    DuplicateFilesOpt front(duplicateFind::Services::from(program.services()));
    front.setSearchOption({false, false});
    front.beginSearchAtPath(QStringLiteral("/Users/demo"), 0);
    const std::shared_ptr<SimpleTreeNode> root = front.getDuplicateFiles();
    ASSERT_TRUE(root);
    QStringList leaves;
    QStringList backups;
    // A search of the whole home also finds other groups, such as the beach pictures, so only
    // names containing "places" are kept for the exact comparison.
    for (const TreeNodePtr& group : root->children())
        for (const TreeNodePtr& leaf : group->children()) {
            const QString name = SimpleTreeNode::dataOf(leaf.get()).name;
            leaves << name;
            if (name.contains(QLatin1String("places")))
                backups << name;
        }
    // Checked over the leaves of all groups, not just the database's.
    EXPECT_TRUE(leaves.filter(QRegularExpression(QStringLiteral("^/Users/demo/Library/"))).isEmpty()) << leaves.join('\n').toStdString();
    // A space sorts before a dot, so "places backup 2.sqlite" comes first.
    backups.sort();
    EXPECT_EQ(backups, (QStringList{"/Users/demo/Documents/places backup 2.sqlite", "/Users/demo/Documents/places backup.sqlite"}));
}
