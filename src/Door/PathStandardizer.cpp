#include "Door/PathStandardizer.h"

#include "Platform/PhysicalPath.h"
#include "Platform/PlatformFolders.h"

#include <QFile>
#include <QStringList>

namespace PathStandardizer {

namespace {

// Whether an absolute path is already in standard form: no empty, "." or ".." component and no
// trailing "/". Most paths the deleter is given are, and standardizing them is then a copy.
bool isStandardAbsolutePath(QStringView path)
{
    if (path.isEmpty() || path.front() != QLatin1Char('/'))
        return false;
    if (path.size() == 1)
        return true;
    qsizetype start = 1;
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path.at(i) != QLatin1Char('/'))
            continue;
        const QStringView part = path.mid(start, i - start);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        start = i + 1;
    }
    return true;
}

} // namespace

QString folded(const QString& path)
{
    if (path.isEmpty() || isStandardAbsolutePath(path))
        return path;
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = PlatformFolders::homeDirectory() + expanded.mid(1);
    const bool absolute = expanded.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString& part : expanded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.last() != QLatin1String(".."))
                kept.removeLast();
            else if (!absolute)
                kept.append(part); // a relative path may climb above its start; "/.." is "/"
            continue;
        }
        kept.append(part);
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

QString standardize(const QString& path)
{
    const QString lexical = folded(path);
    static const QString privatePrefix = QStringLiteral("/private/");
    if (!lexical.startsWith(privatePrefix))
        return lexical;
    // "/private/var/x" is "/var/x" where the system's own link "/var" leads to "/private/var".
    const QString rest = lexical.mid(privatePrefix.size() - 1);
    const qsizetype end = rest.indexOf(QLatin1Char('/'), 1);
    const QString top = end < 0 ? rest : rest.left(end);
    if (PhysicalPath::topLevelLinkTarget(QFile::encodeName(top)) == QFile::encodeName(QStringLiteral("/private") + top))
        return rest;
    return lexical;
}

} // namespace PathStandardizer
