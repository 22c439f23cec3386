#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

// Permission cases in tests that run as root. Root passes every permission check, so a case that
// needs a refusal either runs its code as an unprivileged user in a child process, or locks an
// entry with the immutable flag, which stops root too.

constexpr uid_t nobodyId = 65534;

// Forks; the child drops to uid and gid 65534 with no supplementary groups, runs body and exits
// with its answer. Answers the child's exit status (or -1 when it did not exit normally). body runs
// in a copy of this process: only what it leaves on disk, and its answer, come back.
int runAsNobody(const std::function<int()>& body);

// Gives the entry (not a link target) to 65534.
bool chownToNobody(const QString& path);

// chattr +i / -i. Answers whether it worked.
bool setImmutable(const QString& path, bool immutable);
// Whether the entry carries the immutable flag (lsattr).
bool isImmutable(const QString& path);
// chattr +a / -a: append-only, which stops root from removing the entry as well.
bool setAppendOnly(const QString& path, bool appendOnly);
