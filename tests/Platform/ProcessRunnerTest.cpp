#include "Platform/ProcessRunner.h"

#include <gtest/gtest.h>

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged)
{
    // Each value is one argument: no shell splits or expands it.
    const QStringList args{QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\""), QStringLiteral("sh"),
                           QStringLiteral("a b"), QStringLiteral("$(id)"), QStringLiteral("-x")};
    const ProcessResult result = runProcess(QStringLiteral("/bin/sh"), args);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, QByteArray("a b|$(id)|-x|"));
}

TEST(ProcessRunner, SeparateAndMergedChannels)
{
    const QStringList args{QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")};
    const ProcessResult separate = runProcess(QStringLiteral("/bin/sh"), args);
    EXPECT_EQ(separate.exitCode, 3);
    EXPECT_EQ(separate.output, QByteArray("out\n"));
    EXPECT_EQ(separate.errorOutput, QByteArray("err\n"));

    const ProcessResult merged = runProcess(QStringLiteral("/bin/sh"), args, OutputChannels::Merged);
    EXPECT_TRUE(merged.output.contains("out") && merged.output.contains("err"));
}

TEST(ProcessRunner, InputTimeOutAndMissingProgram)
{
    EXPECT_EQ(runProcess(QStringLiteral("/bin/cat"), {}, OutputChannels::Separate, "piped").output, QByteArray("piped"));

    const ProcessResult slow = runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("5")},
                                          OutputChannels::Separate, {}, 100);
    EXPECT_TRUE(slow.timedOut);

    EXPECT_FALSE(runProcess(QStringLiteral("/nonexistent/program"), {}).started);
}
