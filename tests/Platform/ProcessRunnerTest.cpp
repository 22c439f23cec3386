/*
 * Runs small system programs through runProcess and checks what comes back: the arguments as the
 * program saw them, the exit code, the output of each channel, and the flags that tell apart a
 * time-out, a failed start and output beyond the bound. The scripts go to /bin/sh explicitly with
 * -c.
 */
#include "Platform/ProcessRunner.h"

#include <gtest/gtest.h>

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged)
{
    // Each value is one argument: no shell splits or expands it.
    const QStringList args{QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\""), QStringLiteral("sh"),
                           QStringLiteral("a b"), QStringLiteral("$(id)"), QStringLiteral("-x")};
    // The shell takes the "sh" after the script as $0, so "$@" holds the last three values. printf
    // reuses its format for each of them, which puts one bar after every value.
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
    // cat copies until its input ends, so it finishes by itself only if the input is closed after
    // "piped" is written.
    EXPECT_EQ(runProcess(QStringLiteral("/bin/cat"), {}, OutputChannels::Separate, "piped").output, QByteArray("piped"));

    const ProcessResult slow = runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("5")},
                                          OutputChannels::Separate, {}, 100);
    EXPECT_TRUE(slow.timedOut);

    EXPECT_FALSE(runProcess(QStringLiteral("/nonexistent/program"), {}).started);
}

// A program that writes without end is killed once it has written more than the bound, on either
// stream, long before its time-out; what is kept stops at the bound.
TEST(ProcessRunner, AFloodingProgramIsStoppedAtTheBound)
{
    // With exec the shell itself becomes yes, so killing the started process stops the writer. In
    // the last two cases the background yes is a second process that also holds the output pipe,
    // so the end of the started process is not yet the end of the output.
    const struct {
        const char* name;
        const char* script;
        OutputChannels channels;
    } cases[] = {
        {"standard output", "exec yes", OutputChannels::Separate},
        {"standard error", "exec yes >&2", OutputChannels::Separate},
        {"both, merged", "yes & exec yes >&2", OutputChannels::Merged},
        {"both, separate", "yes & exec yes >&2", OutputChannels::Separate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = runProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)},
                                                c.channels, {}, 60000, 4096);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.outputTooLarge);
        EXPECT_TRUE(result.crashed);
        EXPECT_FALSE(result.timedOut);
        // The bound covers both streams together: with separate channels the two sizes add up to
        // 4096, however they are divided.
        EXPECT_EQ(result.output.size() + result.errorOutput.size(), 4096);
    }

    // Up to the bound itself, the whole output, and a normal end.
    const ProcessResult exact = runProcess(QStringLiteral("/usr/bin/head"), {QStringLiteral("-c"), QStringLiteral("4096"),
                                                                           QStringLiteral("/dev/zero")},
                                           OutputChannels::Separate, {}, 60000, 4096);
    // Exactly 4096 bytes does not count as too large; only output past the bound sets the flag.
    EXPECT_FALSE(exact.outputTooLarge);
    EXPECT_FALSE(exact.crashed);
    EXPECT_EQ(exact.exitCode, 0);
    EXPECT_EQ(exact.output, QByteArray(4096, '\0'));
}
