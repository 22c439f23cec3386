#include "Platform/OwnFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now and answers whether the close succeeded (a delayed write error shows here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// A new file beside the entry, created exclusively (never through anything already there). Answers
// its descriptor and sets *name to its name in the folder.
int createTemporary(int folder, const QByteArray& entryName, QByteArray* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = '.' + entryName + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::openat(folder, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

namespace OwnFile {

std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty() || maxBytes < 0)
        return std::nullopt;
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isOpen())
        return std::nullopt;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;
    // The size is only a hint (the file may grow meanwhile): read up to one byte past the cap, so
    // a file beyond it is recognised without reading on.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return std::nullopt;
            bytes.resize(qsizetype(std::min<qint64>(qint64(filled) * 2, maxBytes + 1)));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

bool writeOwnFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray entryName = encoded.mid(slash + 1);
    if (entryName.isEmpty() || entryName == "." || entryName == "..")
        return false;

    // The folder the program made for its files is not followed either when it is a link (its own
    // parents may be links).
    const Descriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        return false;
    QByteArray temporaryName;
    Descriptor file(createTemporary(folder.get(), entryName, &temporaryName));
    if (!file.isOpen())
        return false;

    // A regular file being replaced passes its permission bits on; a link or anything else does not.
    struct stat previous;
    bool written = writeAll(file.get(), bytes);
    if (written && ::fstatat(folder.get(), entryName.constData(), &previous, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(previous.st_mode))
        written = ::fchmod(file.get(), previous.st_mode & 0777) == 0;
    written = written && ::fsync(file.get()) == 0;
    written = file.close() && written;
    // rename replaces the entry itself, whatever it is, and never follows a link there.
    if (written && ::renameat(folder.get(), temporaryName.constData(), folder.get(), entryName.constData()) == 0)
        return true;
    ::unlinkat(folder.get(), temporaryName.constData(), 0);
    return false;
}

} // namespace OwnFile
