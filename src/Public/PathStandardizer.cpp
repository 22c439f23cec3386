/*
 * Folds the path as text, then asks the disk only about results under /private/.
 */
#include "Public/PathStandardizer.h"

#include "Public/KwPathSafety.h"

#include <QFile>
#include <sys/stat.h>

namespace PathStandardizer {

QString standardize(const QString& path)
{
    const QString folded = KwStandardizePath(path);
    static const QString privatePrefix = QStringLiteral("/private/");
    if (!folded.startsWith(privatePrefix))
        return folded;
    // Stepping back one character keeps the slash, so the rest stays an absolute path.
    const QString rest = folded.mid(privatePrefix.size() - 1);
    struct stat info;
    if (::stat(QFile::encodeName(rest).constData(), &info) == 0)
        return rest;
    return folded;
}

} // namespace PathStandardizer
