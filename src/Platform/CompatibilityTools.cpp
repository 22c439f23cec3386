#include "Platform/CompatibilityTools.h"

#include "Platform/PlatformFolders.h"

#include <QFileInfo>

namespace {

// The macOS programs that have a compatibility tool, and the tool's name among the resources.
struct StandIn {
    const char* program;
    const char* tool;
};
constexpr StandIn standIns[] = {
    {"/usr/bin/pmset", "pmset"},
    {"/usr/sbin/diskutil", "pomvex-diskutil"},
};

} // namespace

QString CompatibilityTools::programFor(const QString& program)
{
    for (const StandIn& standIn : standIns) {
        if (program != QLatin1String(standIn.program) || QFileInfo::exists(program))
            continue;
        const QString own = PlatformFolders::resourcePath(QLatin1String(standIn.tool));
        return QFileInfo::exists(own) ? own : program;
    }
    return program;
}
