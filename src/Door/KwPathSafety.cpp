#include "Door/KwPathSafety.h"

#include "Platform/MountedVolumes.h"
#include "Platform/PhysicalPath.h"
#include "Platform/PlatformFolders.h"
#include "Door/PathStandardizer.h"

#include <QFile>
#include <algorithm>

QStringList KwHomeSystemFolders(const QString& home)
{
    if (home.isEmpty())
        return {};
    return {home, PathNames::join(home, QStringLiteral("Library"))};
}

QString KwResolvePath(const QString& path)
{
    const QString standardized = PathStandardizer::folded(path);
    if (standardized.isEmpty())
        return standardized;
    QString existing = standardized;
    QStringList rest;
    for (;;) {
        QString resolved;
        if (const QByteArray real = PhysicalPath::resolvedPath(QFile::encodeName(existing)); !real.isEmpty()) {
            resolved = QFile::decodeName(real);
            if (!rest.isEmpty())
                resolved += QLatin1Char('/') + rest.join(QLatin1Char('/'));
            return PathStandardizer::folded(resolved);
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) {
            // A relative path none of whose parts exist: it lies in the working folder.
            rest.prepend(existing);
            existing = QStringLiteral(".");
            continue;
        }
        if (existing == QLatin1String("/") || existing == QLatin1String("."))
            return standardized; // nothing resolves (no working folder): keep the standardized form
        rest.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

QString KwParentPath(const QString& standardizedPath)
{
    const qsizetype slash = standardizedPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : standardizedPath.left(slash);
}

bool KwPathIsInsideRoot(const QString& path, const QString& root)
{
    // Literally the root followed by "/": so a root of "/" holds nothing but itself, and a home
    // folder of "/" cannot make the whole disk count as the home folder.
    return path.startsWith(root) && (path.size() == root.size() || path.at(root.size()) == QLatin1Char('/'));
}

QStringList KwTrashRoots(const QString& home, MountedVolumes& mounts)
{
    return KwTrashRoots(home, mounts.mountedVolumePaths());
}

QStringList KwTrashRoots(const QString& home, const QStringList& volumePaths)
{
    QStringList roots{home + QStringLiteral("/.Trash"), home + QStringLiteral("/Library/Mobile Documents/.Trash")};
    const QString uid = QString::number(PlatformFolders::realUserId());
    // Every volume whose trash the junk scan lists ("/Volumes" as the plain start of the path, as the
    // scan takes it), so that what the scan shows as a trash folder is one here too.
    for (const QString& volume : volumePaths) {
        if (volume.startsWith(QLatin1String("/Volumes")))
            roots.append(volume + QStringLiteral("/.Trashes/") + uid);
    }
    return roots;
}

bool KwIsTrashItem(const QString& standardizedPath, const QString& resolvedPath, const QStringList& roots)
{
    for (const QString& root : roots) {
        const QString standardizedRoot = PathStandardizer::standardize(root);
        if (standardizedRoot.isEmpty())
            continue;
        const QString prefix = standardizedRoot + QLatin1Char('/');
        if (!standardizedPath.startsWith(prefix) || !resolvedPath.startsWith(prefix))
            continue;
        // Resolved only for a root that holds the path: the file system is asked once, not per root.
        if (standardizedRoot == PathStandardizer::standardize(KwResolvePath(standardizedRoot)))
            return true;
    }
    return false;
}

const QStringList& KwProtectedBundleExtensions()
{
    static const QStringList extensions{QStringLiteral("app"),    QStringLiteral("framework"),
                                        QStringLiteral("bundle"), QStringLiteral("appex"),
                                        QStringLiteral("plugin"), QStringLiteral("xpc")};
    return extensions;
}

bool KwPathContainsProtectedBundle(const QString& path)
{
    const QStringList& extensions = KwProtectedBundleExtensions();
    // A text whose lower case is one of the extensions (all ASCII) is as long as that extension:
    // only extensions of those lengths are lowered and compared.
    qsizetype shortest = extensions.first().size();
    qsizetype longest = shortest;
    for (const QString& extension : extensions) {
        shortest = std::min(shortest, extension.size());
        longest = std::max(longest, extension.size());
    }
    for (const QStringView part : QStringView(path).tokenize(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const qsizetype dot = part.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QStringView extension = part.mid(dot + 1);
        if (extension.size() >= shortest && extension.size() <= longest
            && extensions.contains(extension.toString().toLower()))
            return true;
    }
    return false;
}
