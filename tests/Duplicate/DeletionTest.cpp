#include "RightView/Duplicate/Tool/DuplicateDeletion.h"
#include "RightView/Duplicate/Tool/FindDuplicateApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Outcome = DuplicateDeletion::Outcome;

class DuplicateDeletionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QByteArray write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QFile::encodeName(path);
    }

    DuplicateCopy listed(const QByteArray& path)
    {
        return DuplicateCopy{std::make_shared<fileAttrbItem>(path, ScanFileSystem::shared().status(path, false), true), nullptr};
    }

    DuplicateDeletion deletion()
    {
        DuplicateDeletion::Services services;
        services.fileSystem = &ScanFileSystem::shared();
        services.remove = [this](const QByteArray& path, const ScanStatus&) {
            removed << QFile::decodeName(path);
            return ::unlink(path.constData()) == 0;
        };
        return DuplicateDeletion(services);
    }

    static DuplicateDeletion::Item item(const DuplicateCopy& copy, std::vector<std::pair<DuplicateCopy, bool>> others)
    {
        return {copy, std::move(others)};
    }

    static bool exists(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

    QTemporaryDir m_dir{QDir::currentPath() + "/deletion-XXXXXX"};
    QStringList removed;
};

} // namespace

TEST_F(DuplicateDeletionTest, RemovesACopyWhoseKeeperHoldsTheSameBytes)
{
    const QByteArray a = write("a", "same content");
    const QByteArray b = write("b", "same content");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    DuplicateDeletion run = deletion();
    EXPECT_EQ(run.removeOne(item(copyA, {{copyB, false}})), Outcome::Removed);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
}

TEST_F(DuplicateDeletionTest, KeepsFilesThatChangedOrWouldBeTheLastCopy)
{
    const QByteArray a = write("a", "same content");
    const QByteArray b = write("b", "same content");
    const QByteArray c = write("c", "same content");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    const DuplicateCopy copyC = listed(c);
    DuplicateDeletion run = deletion();

    // The keeper was changed in place after the scan (same size, other bytes, other time).
    write("b", "SAME content");
    EXPECT_NE(run.removeOne(item(copyA, {{copyB, false}})), Outcome::Removed);
    // The file to remove changed after the scan.
    write("c", "other bytes!");
    EXPECT_EQ(run.removeOne(item(copyC, {{copyA, false}})), Outcome::Changed);
    // The keeper is gone.
    ::unlink(b.constData());
    EXPECT_EQ(run.removeOne(item(copyA, {{copyB, false}})), Outcome::LastCopy);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(exists(a));
}

TEST_F(DuplicateDeletionTest, AllCopiesCheckedLeavesTheLastOne)
{
    const QByteArray a = write("a", "dup");
    const QByteArray b = write("b", "dup");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    DuplicateDeletion run = deletion();
    std::atomic<bool> stop{false};
    std::vector<Outcome> outcomes;
    const DuplicateDeletion::Result result = run.run({item(copyA, {{copyB, true}}), item(copyB, {{copyA, true}})}, stop,
                                                     {[&](size_t, Outcome outcome) { outcomes.push_back(outcome); }});
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Removed, Outcome::LastCopy}));
    EXPECT_EQ(result.removed, 1u);
    EXPECT_EQ(result.kept, (std::vector<std::pair<size_t, Outcome>>{{1, Outcome::LastCopy}}));
    EXPECT_TRUE(exists(b));
}

TEST_F(DuplicateDeletionTest, ASecondNameOfTheSameFileIsNoKeeper)
{
    const QByteArray a = write("a", "only data");
    const QByteArray link = QFile::encodeName(m_dir.filePath("a-again"));
    ASSERT_EQ(::link(a.constData(), link.constData()), 0);
    DuplicateDeletion run = deletion();
    EXPECT_EQ(run.removeOne(item(listed(a), {{listed(link), false}})), Outcome::Changed);
    EXPECT_TRUE(exists(a));
}

TEST_F(DuplicateDeletionTest, AReplacedFileIsKept)
{
    const QByteArray a = write("a", "same content");
    const QByteArray b = write("b", "same content");
    const DuplicateCopy copyA = listed(a);
    const DuplicateCopy copyB = listed(b);
    ::unlink(a.constData());
    write("a", "same content"); // same bytes, but another file now
    DuplicateDeletion run = deletion();
    EXPECT_EQ(run.removeOne(item(copyA, {{copyB, false}})), Outcome::Changed);
}

TEST_F(DuplicateDeletionTest, BundlesAreComparedMemberByMember)
{
    write("X.app/Contents/a", "alpha");
    write("X.app/Contents/b", "beta");
    write("Y.app/Contents/b", "beta");
    write("Y.app/Contents/a", "alpha");
    FindDuplicateApp lister;
    auto bundle = [&](const QString& name) {
        auto record = std::make_shared<AppAttrbItem>();
        const QByteArray path = QFile::encodeName(m_dir.filePath(name));
        record->listed = ScanFileSystem::shared().status(path, false);
        EXPECT_TRUE(lister.getAllFilePathName(path, *record));
        return DuplicateCopy{nullptr, record};
    };
    const DuplicateCopy x = bundle("X.app");
    const DuplicateCopy y = bundle("Y.app");
    DuplicateDeletion run = deletion();
    EXPECT_TRUE(run.sameContent(x, y));
    write("Y.app/Contents/new", "n");
    EXPECT_FALSE(run.isUnchanged(y));
}
