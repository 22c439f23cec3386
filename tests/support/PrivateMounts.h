#pragma once

#include <QString>

// Bind mounts in a mount namespace of the test's own, so nothing it mounts reaches anything else.
// A test that binds runs itself again in a process of its own with such a namespace: as root a
// private mount namespace (unshare --mount), otherwise one owned by a user namespace of its own
// in which the test's user is root (unshare --user --map-root-user --mount):
//
//   if (!PrivateMounts::isInside()) {
//       PrivateMounts::runThisTestInside();
//       return;
//   }
//   ... PrivateMounts::bind(...) and the test itself ...
class PrivateMounts
{
public:
    PrivateMounts() = delete;

    // Whether this process is the run in the namespace of its own.
    static bool isInside();
    // Runs the current test in such a process and waits for it: the current test fails when that
    // run fails (its output shown), and is skipped when no such namespace can be made here.
    static void runThisTestInside();
    // Binds the folder source at target (a folder), with the mounts below source when recursive.
    // Inside only.
    static bool bind(const QString& source, const QString& target, bool recursive = false);
};
