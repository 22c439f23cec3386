/*
 * Turns a path into compact JSON and back, calling stat at both ends. Creation fails for a path
 * stat cannot reach, so the data it returns describes an item that was there. Resolution reads the
 * path back, stats it afresh and compares the two identities as text. The service keeps no state
 * between calls.
 */
#include "Platform/BookmarkService.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <sys/stat.h>

namespace {
const QString pathKey = QStringLiteral("path");
const QString deviceKey = QStringLiteral("dev");
const QString inodeKey = QStringLiteral("ino");

// Device and inode go in as decimal text: a JSON number is a double and would round them.
QString number(quint64 value) { return QString::number(value); }
} // namespace

std::optional<QByteArray> LinuxBookmarkService::createBookmarkData(const QString& path, quint32 options, Error* error)
{
    Q_UNUSED(options);
    struct stat st {};
    // stat follows symbolic links, so the identity recorded for a link is its target's. An empty
    // path never reaches stat, which is why ENOENT stands in for errno.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        setError(error, Error::posix(path.isEmpty() ? ENOENT : errno, path));
        return std::nullopt;
    }
    QJsonObject object;
    object.insert(pathKey, path);
    object.insert(deviceKey, number(quint64(st.st_dev)));
    object.insert(inodeKey, number(quint64(st.st_ino)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QString> LinuxBookmarkService::resolveBookmarkData(const QByteArray& data, quint32 options,
                                                                 bool* isStale, Error* error)
{
    Q_UNUSED(options);
    if (isStale)
        *isStale = false;
    // Malformed JSON, a top-level array and a missing or non-string path all end as an empty path,
    // so one test catches them.
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    const QString path = object.value(pathKey).toString();
    if (path.isEmpty()) {
        QVariantMap info;
        info.insert(Error::LocalizedDescriptionKey, QStringLiteral("The bookmark data is not valid."));
        setError(error, Error(Error::CocoaDomain, 259, info));
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        setError(error, Error::posix(errno, path));
        return std::nullopt;
    }
    // A missing device or inode reads as "", which equals no decimal number: such data still
    // resolves, but as stale.
    if (isStale)
        *isStale = object.value(deviceKey).toString() != number(quint64(st.st_dev))
                   || object.value(inodeKey).toString() != number(quint64(st.st_ino));
    return path;
}

bool LinuxBookmarkService::startAccessingSecurityScopedResource(const QString& url)
{
    Q_UNUSED(url);
    return true;
}

void LinuxBookmarkService::stopAccessingSecurityScopedResource(const QString& url) { Q_UNUSED(url); }
