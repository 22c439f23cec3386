/*
 * Checks that a system tool's path is redirected to the program's own copy where the system has
 * none, and that display brightness is read and written as a share of each display's maximum. The
 * first test runs the real helper through runProcess; the second builds a folder tree of small
 * value files in a temporary home and passes its root to Backlight.
 */
#include "Platform/Backlight.h"
#include "Platform/CompatibilityTools.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessRunner.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders first. A failed ASSERT_TRUE leaves only this helper, and the
// calling test goes on.
void writeValue(const QString& path, const char* value)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(value);
}

QString readValue(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

} // namespace

TEST(CompatibilityTools, ThePowerManagerIsOurOwnWhereTheSystemHasNone)
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/pmset")))
        GTEST_SKIP() << "this system has its own power manager tool";
    // The resources directory is shared static state, so it is set before any lookup and put back
    // before the first ASSERT, which could leave the test early.
    PlatformFolders::setResourcesDirectory(QStringLiteral(POMVEX_BINARY_DIR "/app/Resources"));
    EXPECT_EQ(CompatibilityTools::programFor(QStringLiteral("/usr/bin/pmset")), QStringLiteral(POMVEX_BINARY_DIR "/app/Resources/pmset"));
    EXPECT_EQ(CompatibilityTools::programFor(QStringLiteral("/usr/bin/true")), QStringLiteral("/usr/bin/true"));

    // Run by the path the program asks for, it answers in the power manager's form.
    const ProcessResult result = runProcess(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("-g"), QStringLiteral("batt")},
                                            OutputChannels::Separate, {}, 2000);
    PlatformFolders::setResourcesDirectory(QString());
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.startsWith("Now drawing from '")) << result.output.constData();
}

TEST(Backlight, ListsAndSetsEachDisplayAsAShareOfItsMaximum)
{
    TempHome home;
    const QString root = home.path() + QStringLiteral("/backlight");
    QDir().mkpath(root);
    EXPECT_EQ(Backlight::listing(Backlight::displays(root)), QString());
    EXPECT_FALSE(Backlight::setAll(0.5, root)); // nothing to set

    // 900 of 1200 is 0.75, yet it is listed as display 1, because acpi_video0 sorts first. The
    // broken entry has no maximum and gets no line.
    writeValue(root + QStringLiteral("/intel_backlight/brightness"), "900\n");
    writeValue(root + QStringLiteral("/intel_backlight/max_brightness"), "1200\n");
    writeValue(root + QStringLiteral("/acpi_video0/brightness"), "5\n");
    writeValue(root + QStringLiteral("/acpi_video0/max_brightness"), "10\n");
    writeValue(root + QStringLiteral("/broken/brightness"), "x\n");
    EXPECT_EQ(Backlight::listing(Backlight::displays(root)),
              QStringLiteral("display 0: brightness 0.500000\ndisplay 1: brightness 0.750000\n"));

    // A quarter of 1200 is 300. The broken entry does not make the call fail.
    EXPECT_TRUE(Backlight::setAll(0.25, root));
    EXPECT_EQ(readValue(root + QStringLiteral("/intel_backlight/brightness")), QStringLiteral("300"));
    EXPECT_EQ(readValue(root + QStringLiteral("/acpi_video0/brightness")), QStringLiteral("3")); // 2.5 rounded
}
