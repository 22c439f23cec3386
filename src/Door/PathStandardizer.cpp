#include "Door/PathStandardizer.h"

#include "Platform/PhysicalPath.h"
#include "Door/KwPathSafety.h"

#include <QFile>

namespace PathStandardizer {

QString standardize(const QString& path)
{
    const QString folded = KwStandardizePath(path);
    static const QString privatePrefix = QStringLiteral("/private/");
    if (!folded.startsWith(privatePrefix))
        return folded;
    // "/private/var/x" is "/var/x" where the system's own link "/var" leads to "/private/var".
    const QString rest = folded.mid(privatePrefix.size() - 1);
    const qsizetype end = rest.indexOf(QLatin1Char('/'), 1);
    const QString top = end < 0 ? rest : rest.left(end);
    if (PhysicalPath::topLevelLinkTarget(QFile::encodeName(top)) == QFile::encodeName(QStringLiteral("/private") + top))
        return rest;
    return folded;
}

} // namespace PathStandardizer
