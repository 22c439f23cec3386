// scripts/macroot-enter run for real: what a run leaves in the root it ran in.
#include "MacRootBuilder.h"
#include "MacRootDescription.h"

#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MacRootEnter, TheFoldersMadeInTheRootForACheckoutUnderTmpGoWhenTheRunEnds)
{
    // A build folder under /tmp, which leads into the root's private folder inside: the sandbox
    // binds it at its own path there, through the root's private/tmp.
    QTemporaryDir checkout(QStringLiteral("/tmp/pomvex-enter-XXXXXX"));
    ASSERT_TRUE(checkout.isValid());
    const QString build = checkout.filePath(QStringLiteral("build"));
    const QString root = checkout.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(build));
    QString error;
    const std::optional<MacRootDescription> description =
        MacRootDescription::parse("home demo uid=501 admin\n", QDir::currentPath(), &error);
    ASSERT_TRUE(description) << qPrintable(error);
    ASSERT_TRUE(MacRootBuilder(*description).build(root, &error)) << qPrintable(error);
    const QStringList before = QDir(root + "/private/tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The command sees the build folder where it is outside.
    const ProcessResult run = runProcess(QStringLiteral(POMVEX_SOURCE_DIR "/scripts/macroot-enter"),
                                         {"--build-dir", build, root, "demo", "--", "/bin/sh", "-c", "test -d \"$0\"", build},
                                         OutputChannels::Merged, {}, 60000);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.output.constData();

    // Nothing is left of it in the root.
    EXPECT_EQ(QDir(root + "/private/tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(root + "/private" + checkout.path()));
}
