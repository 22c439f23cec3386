#include "Platform/CompatibilityTools.h"

#include "Platform/PlatformFolders.h"

#include <QFileInfo>

QString CompatibilityTools::programFor(const QString& program)
{
    if (program == QLatin1String("/usr/bin/pmset") && !QFileInfo::exists(program))
        return PlatformFolders::resourcePath(QStringLiteral("pmset"));
    return program;
}
