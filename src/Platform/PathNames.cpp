/*
 * Cuts names out of path strings by searching backwards for the last "/" or ".".
 */
#include "Platform/PathNames.h"

namespace PathNames {

QString lastComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QString();
    // For "/a/bc//" end is 5 and slash is 2, which gives "bc". Without a slash the index is -1, so
    // the slice starts at 0.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Above 0 rules out both no dot (-1) and a leading one (0).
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

} // namespace PathNames
