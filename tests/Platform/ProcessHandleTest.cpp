/*
 * Checks against real child processes that a handle opens only when both the id and the start time
 * match, and that it stops reporting and signalling a process once that process has ended, reaped
 * or not.
 */
#include "Platform/ProcessHandle.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessHandleTest, NeverTakesTheFirstProcessThisOneOrALaterProcessOfTheSameId)
{
    // To kill(), -1 means every process the caller may signal and 0 the caller's own group, so
    // neither may become a handle.
    EXPECT_FALSE(ProcessHandle::open(-1, 0).isValid());
    EXPECT_FALSE(ProcessHandle::open(0, 0).isValid());
    EXPECT_FALSE(ProcessHandle::open(1, 0).isValid());
    EXPECT_FALSE(ProcessHandle::open(getpid(), 0).isValid());

    QProcess sleeper;
    sleeper.start("sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    const quint64 started = ProcessHandle::startTimeOf(pid);
    ASSERT_NE(started, 0u);
    EXPECT_FALSE(ProcessHandle::open(pid, started + 1).isValid()); // another process than the one found
    ProcessHandle handle = ProcessHandle::open(pid, started);
    ASSERT_TRUE(handle.isValid());
    EXPECT_TRUE(handle.isRunning());
    EXPECT_TRUE(handle.sendSignal(SIGKILL));
    sleeper.waitForFinished();
    EXPECT_FALSE(handle.isRunning());
    EXPECT_FALSE(handle.sendSignal(SIGTERM)); // gone: the id may belong to someone else now
}

TEST(ProcessHandleTest, AProcessThatEndedButWasNotReapedHasEnded)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    // An unreaped child keeps its id, so the start time read here cannot belong to another
    // process.
    ProcessHandle handle = ProcessHandle::open(child, ProcessHandle::startTimeOf(child));
    ASSERT_TRUE(handle.isValid());
    EXPECT_TRUE(handle.isRunning());
    ASSERT_TRUE(handle.sendSignal(SIGTERM));
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie, its id still taken, until the waitpid below.
    waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT); // ended, still unreaped
    EXPECT_FALSE(handle.isRunning());
    waitpid(child, nullptr, 0);
}
