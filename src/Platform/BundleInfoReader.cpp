/*
 * Goes from a bundle path to its parsed property list, and from there to the identifier. The file
 * is opened first and then examined through its descriptor, so the type and size tests apply to
 * the very file that is read. A failure at any step gives an empty optional, which the identifier
 * lookup turns into an empty string.
 */
#include "Platform/BundleInfoReader.h"

#include "Platform/PathNames.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BundleInfoReader {

std::optional<QVariantMap> readDictionaryFile(const QString& path, bool followFinalLink)
{
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a named pipe; the type test below then refuses it.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // O_NOFOLLOW concerns the last path component only; links among the parent folders are still
    // followed.
    if (!followFinalLink)
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxPropertyListBytes) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype filled = 0;
        // One read may return less than asked, so the loop goes on until the size from fstat is
        // filled. If a 100-byte file shrinks to 60 meanwhile, the next read gives 0 and truncate
        // drops the 40 unfilled bytes.
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
    }
    ::close(fd);
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantMap> infoDictionary(const QString& bundlePath)
{
    if (bundlePath.isEmpty())
        return std::nullopt;
    return readDictionaryFile(PathNames::join(bundlePath, QStringLiteral("Contents/Info.plist")), true);
}

QString bundleIdentifier(const QVariantMap& info)
{
    const QVariant value = info.value(QStringLiteral("CFBundleIdentifier"));
    // The type is tested first because toString would also convert a number, making 42 into "42".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString bundleIdentifier(const QString& bundlePath)
{
    const std::optional<QVariantMap> info = infoDictionary(bundlePath);
    return info ? bundleIdentifier(*info) : QString();
}

QString displayName(const QString& bundlePath)
{
    const QString name = PathNames::lastComponent(bundlePath);
    return PathNames::extension(name) == QLatin1String("app") ? PathNames::withoutExtension(name) : name;
}

} // namespace BundleInfoReader
