/*
 * Standardizes paths by folding them with KwStandardizePath and then asking the disk whether a
 * leading "/private" can go. The other functions only cut and join strings.
 */
#include "Platform/PathStandardizer.h"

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
    // The prefix has 9 characters and the cut starts at 8, so the slash is kept: "/private/var/x"
    // becomes "/var/x".
    const QString rest = folded.mid(privatePrefix.size() - 1);
    struct stat info;
    // stat follows links, so a dangling link counts as missing and the "/private" form stays.
    if (::stat(QFile::encodeName(rest).constData(), &info) == 0)
        return rest;
    return folded;
}

QString lastComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QString();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.gz" gives "gz", and withoutExtension leaves "a.tar".
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString join(const QString& base, const QString& relative)
{
    if (base.isEmpty())
        return relative;
    if (base.endsWith(QLatin1Char('/')))
        return base + relative;
    return base + QLatin1Char('/') + relative;
}

} // namespace PathStandardizer
