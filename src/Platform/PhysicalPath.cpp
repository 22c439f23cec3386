#include "Platform/PhysicalPath.h"

#include <QByteArrayList>
#include <QHash>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether an absolute path is folded already: no empty, "." or ".." component and no trailing "/".
bool isFolded(const QByteArray& absolute)
{
    if (absolute == "/")
        return true;
    qsizetype start = 1; // the first character of a component
    for (qsizetype i = 1; i <= absolute.size(); ++i) {
        if (i < absolute.size() && absolute.at(i) != '/')
            continue;
        const QByteArrayView part(absolute.constData() + start, i - start);
        if (part.isEmpty() || part == ".." || part == ".")
            return false;
        start = i + 1;
    }
    return true;
}

QByteArray folded(const QByteArray& absolute)
{
    if (isFolded(absolute))
        return absolute;
    QByteArrayList kept;
    for (const QByteArray& part : absolute.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!kept.isEmpty())
                kept.removeLast(); // "/.." is "/"
            continue;
        }
        kept.append(part);
    }
    return '/' + kept.join('/');
}

} // namespace

QByteArray PhysicalPath::standardForm(const QByteArray& path)
{
    if (path.isEmpty())
        return path;
    QByteArray absolute = path;
    if (!absolute.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return QByteArray();
        absolute = QByteArray(cwd) + '/' + absolute;
    }
    QByteArray result = folded(absolute);
    const qsizetype second = result.indexOf('/', 1);
    if (second < 0)
        return result; // "/" or an entry directly in "/": the entry itself is never resolved
    const QByteArray target = topLevelLinkTarget(result.left(second));
    if (target.isEmpty())
        return result; // no link; a dangling one stays, and refuses whoever walks through it
    return (target == "/" ? QByteArray() : target) + result.mid(second);
}

QByteArray PhysicalPath::topLevelLinkTarget(const QByteArray& top)
{
    if (top.lastIndexOf('/') != 0)
        return QByteArray();
    // Only the system places entries in "/", and it does not move them during a run: each is
    // looked at once.
    static std::mutex lock;
    static QHash<QByteArray, QByteArray> known;
    {
        const std::lock_guard guard(lock);
        const auto found = known.constFind(top);
        if (found != known.constEnd())
            return *found;
    }
    QByteArray resolved;
    struct stat status {};
    char target[PATH_MAX];
    if (::lstat(top.constData(), &status) != 0)
        return resolved; // nothing there (yet): asked again next time
    if (S_ISLNK(status.st_mode) && ::realpath(top.constData(), target))
        resolved = QByteArray(target);
    const std::lock_guard guard(lock);
    known.insert(top, resolved);
    return resolved;
}

QByteArray PhysicalPath::resolvedPath(const QByteArray& path)
{
    // The entry is opened without being read (O_PATH) and the kernel tells the path it reached:
    // three system calls whatever the depth, where realpath reads every component as a possible
    // link. realpath answers whenever that way does not (no /proc, no descriptor left, the entry
    // removed meanwhile).
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        return QByteArray(); // realpath fails alike: some component is missing
    if (fd >= 0) {
        char target[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        ::close(fd);
        const QByteArrayView text(target, length > 0 ? length : 0);
        if (length > 0 && size_t(length) < sizeof target && text.startsWith('/') && !text.endsWith(" (deleted)"))
            return text.toByteArray();
    }
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

QByteArray PhysicalPath::folderOf(const QByteArray& standardForm)
{
    const qsizetype slash = standardForm.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : standardForm.left(slash);
}

QByteArray PhysicalPath::nameOf(const QByteArray& standardForm)
{
    return standardForm.mid(standardForm.lastIndexOf('/') + 1);
}
