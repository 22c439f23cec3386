#pragma once

#include <QString>

// Programs the application runs by their macOS path and that Linux does not have. Where the
// system has no such program, the application's own compatibility tool of the same name in its
// resources answers in the same form: "/usr/bin/pmset" (the battery report, "pmset") and
// "/usr/sbin/diskutil" (the volumes, "pomvex-diskutil").
namespace CompatibilityTools {

// The program to run for program: itself, or the compatibility tool that stands in for it.
QString programFor(const QString& program);

} // namespace CompatibilityTools
