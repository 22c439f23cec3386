/*
 * Lets tests that run as root meet refusals, by running code in a child without root's rights or
 * by changing an entry's owner or flags through chattr.
 */
#include "support/TestPrivileges.h"

#include "Platform/ProcessRunner.h"

#include <QFile>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

int runAsNobody(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Groups go first and the user id last, since giving up root also gives up the right to
        // change groups. Status 250 marks a failed drop, so body should not answer it.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyId, nobodyId, nobodyId) != 0
            || ::setresuid(nobodyId, nobodyId, nobodyId) != 0)
            ::_exit(250);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    // Only the low 8 bits come back: a body answering 256 reads as 0.
    return WEXITSTATUS(status);
}

bool chownToNobody(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), nobodyId, nobodyId) == 0;
}

bool setImmutable(const QString& path, bool immutable)
{
    const ProcessResult result =
        runProcess(QStringLiteral("chattr"), {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return result.started && result.exitCode == 0;
}

bool setAppendOnly(const QString& path, bool appendOnly)
{
    const ProcessResult result =
        runProcess(QStringLiteral("chattr"), {appendOnly ? QStringLiteral("+a") : QStringLiteral("-a"), path});
    return result.started && result.exitCode == 0;
}

bool isImmutable(const QString& path)
{
    const ProcessResult result = runProcess(QStringLiteral("lsattr"), {QStringLiteral("-d"), path});
    // Only the flags before the first blank are searched, so an "i" in the path does not count.
    return result.started && result.exitCode == 0 && result.output.split(' ').value(0).contains('i');
}
