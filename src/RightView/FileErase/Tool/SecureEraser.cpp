#include "RightView/FileErase/Tool/SecureEraser.h"

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"
#include "Platform/PhysicalPath.h"
#include "Platform/ProtectedFolders.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"

#include <QByteArrayList>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The POSIX error an operation answered, wherever it sits in the error's chain.
int posixCode(const Error& error)
{
    for (const Error* e = &error; e; e = e->underlyingError()) {
        if (e->domain() == Error::PosixDomain)
            return int(e->code());
    }
    return EIO;
}

// errno of a call that failed, never 0 (a write that answered 0 bytes sets none).
int failure(int fallback = EIO) { return errno ? errno : fallback; }

} // namespace

SecureEraser::Services SecureEraser::Services::from(const AppServices& app)
{
    return Services{app.files, app.eraseCalls, [] { return QDateTime::currentMSecsSinceEpoch(); }, app.door};
}

SecureEraser::SecureEraser(Services services) : m_services(std::move(services)) {}

SecureEraser::Result SecureEraser::securelyEraseFile(const QByteArray& path, int passes) const
{
    return securelyEraseFile(ListedItem(path, ItemIdentity()), passes);
}

SecureEraser::Result SecureEraser::securelyEraseFile(const ListedItem& item, int passes) const
{
    Result result;
    const QByteArray standard = PhysicalPath::standardForm(item.path);
    if (standard.isEmpty() || standard == "/") {
        result.errnum = standard.isEmpty() ? ENOENT : EBUSY;
        return result;
    }
    OpenFolder folder;
    Error error;
    if (!m_services.files->openFolder(PhysicalPath::folderOf(standard), &folder, &error)) {
        result.errnum = posixCode(error);
        return result;
    }
    // Looked at once for the whole item: its walk meets them by identity.
    const ProtectedFolders protectedFolders = m_services.door ? m_services.door->protectedFolders() : ProtectedFolders();
    return eraseEntry(folder, PhysicalPath::nameOf(standard), item.identity, std::max(passes, 1), 0, protectedFolders);
}

SecureEraser::Result SecureEraser::eraseEntry(const OpenFolder& folder, const QByteArray& name,
                                              const ItemIdentity& expected, int passes, quint64 boundaryMount,
                                              const ProtectedFolders& protectedFolders) const
{
    Result result;
    ItemStatus seen;
    Error error;
    if (!m_services.files->entryStatus(folder, name, &seen, &error)) {
        result.errnum = posixCode(error);
        return result;
    }
    result.found = true;
    const auto keep = [&result](int errnum) {
        result.kept = true;
        result.errnum = errnum;
        return result;
    };
    if (expected.isKnown() && !expected.isSameEntry(seen.identity()))
        return keep(ESTALE);
    if (boundaryMount && seen.mountId && seen.mountId != boundaryMount)
        return keep(EXDEV); // another file system mounted inside the folder: not ours to erase

    if (S_ISDIR(seen.mode)) {
        // The home, a folder of its own or one holding it, under whatever name it is met (a bind
        // mount of it, say): nothing of it is erased.
        if (protectedFolders.contains(seen.identity()))
            return keep(EBUSY);
        return eraseFolderEntries(folder, name, seen.identity(), passes, protectedFolders);
    }

    if (!S_ISREG(seen.mode)) {
        // A symbolic link, a pipe, a socket or a device node: the entry holds no data of its own
        // here, so it is only renamed and removed; a link's target is never touched.
        result.complete = true;
        result.removed = renameAndRemove(folder, name, seen.identity(), &result.errnum);
        return result;
    }

    EraseCalls& calls = *m_services.calls;
    const int fd = calls.openForWriting(folder, name);
    if (fd < 0) {
        // Not overwritten; it goes all the same, and the result says it was not erased.
        result.errnum = failure();
        int removeErrno = 0;
        result.removed = renameAndRemove(folder, name, seen.identity(), &removeErrno);
        return result;
    }
    ItemStatus opened;
    if (!calls.status(fd, &opened) || !S_ISREG(opened.mode) || !seen.identity().isSameEntry(opened.identity())) {
        calls.close(fd);
        return keep(ESTALE); // the name was given to another entry after the look
    }
    if (opened.links > 1) {
        calls.close(fd);
        return keep(EMLINK); // its data belongs to its other names too
    }
    // Where the file system does not write in place, or the bytes live in the inode, the passes
    // cannot reach every copy of them: the file goes all the same, and the result says so.
    result.mayRemain = opened.size > 0 && !calls.overwritesInPlace(fd);
    // The size now, through the descriptor: a file that has grown since it was listed is
    // overwritten to its present end.
    result.complete = opened.size == 0 || overwrite(fd, opened.size, passes, &result.errnum);
    calls.truncate(fd);
    calls.close(fd);
    int removeErrno = 0;
    result.removed = renameAndRemove(folder, name, opened.identity(), &removeErrno);
    if (result.errnum == 0)
        result.errnum = removeErrno;
    return result;
}

SecureEraser::Result SecureEraser::eraseFolderEntries(const OpenFolder& folder, const QByteArray& name,
                                                      const ItemIdentity& identity, int passes,
                                                      const ProtectedFolders& protectedFolders) const
{
    Result result;
    result.found = true;
    EraseCalls& calls = *m_services.calls;
    OpenFolder subfolder;
    QByteArrayList names;
    if (!calls.openSubfolder(folder, name, &subfolder)) {
        result.errnum = failure();
        return result;
    }
    if (!identity.isSameEntry(subfolder.identity())) {
        result.kept = true;
        result.errnum = ESTALE;
        return result;
    }
    if (!calls.listFolder(subfolder, &names)) {
        result.errnum = failure(); // the folder keeps its name and its contents
        return result;
    }
    bool allErased = true;
    bool anyKept = false;
    const quint64 boundary = subfolder.identity().mountId;
    for (const QByteArray& entry : names) {
        const Result inner = eraseEntry(subfolder, entry, ItemIdentity(), passes, boundary, protectedFolders);
        allErased = allErased && (inner.erased() || !inner.found);
        anyKept = anyKept || inner.kept;
        result.mayRemain = result.mayRemain || inner.mayRemain;
        if (result.errnum == 0)
            result.errnum = inner.errnum;
    }
    result.complete = allErased;
    if (anyKept) {
        // What was kept on purpose (other hard links, another mount, a changed entry) stays, and
        // so does the folder that holds it.
        result.kept = true;
        return result;
    }
    int removeErrno = 0;
    result.removed = renameAndRemove(folder, name, identity, &removeErrno);
    if (result.errnum == 0)
        result.errnum = removeErrno;
    return result;
}

bool SecureEraser::overwrite(int fd, qint64 size, int passes, int* errnum) const
{
    EraseCalls& calls = *m_services.calls;
    // Whole blocks are written past the page cache where the file system takes it: the pages a
    // program left cached (in small pieces, say) are neither copied into nor written back one by
    // one. What is not a whole aligned block goes through the cache.
    qint64 alignment = calls.directAlignment(fd);
    if (alignment <= 0 || ChunkSize % alignment != 0)
        alignment = 0;
    const qint64 bufferAlignment = std::max<qint64>(alignment, qint64(alignof(std::max_align_t)));
    const qint64 bufferSize =
        (std::min(size, ChunkSize) + bufferAlignment - 1) / bufferAlignment * bufferAlignment;
    const std::unique_ptr<char, decltype(&std::free)> zeros(
        static_cast<char*>(std::aligned_alloc(size_t(bufferAlignment), size_t(bufferSize))), &std::free);
    if (!zeros) {
        *errnum = ENOMEM;
        return false;
    }
    std::memset(zeros.get(), 0, size_t(bufferSize));
    const auto fail = [errnum](int fallback) {
        *errnum = failure(fallback);
        return false;
    };
    for (int pass = 0; pass < passes; ++pass) {
        qint64 offset = 0;
        while (offset < size) {
            // The next stretch of data; the holes of a sparse file hold none and stay holes.
            errno = 0;
            const qint64 dataStart = calls.seek(fd, offset, SEEK_DATA);
            if (dataStart < 0) {
                if (errno == ENXIO)
                    break; // no data after offset
                return fail(EIO);
            }
            if (dataStart >= size)
                break;
            errno = 0;
            const qint64 holeStart = calls.seek(fd, dataStart, SEEK_HOLE);
            if (holeStart <= dataStart)
                return fail(EIO);
            const qint64 end = std::min(holeStart, size);
            errno = 0;
            if (calls.seek(fd, dataStart, SEEK_SET) != dataStart)
                return fail(EIO);
            for (qint64 at = dataStart; at < end;) {
                const qint64 left = end - at;
                qint64 written = 0;
                errno = 0;
                if (alignment > 0 && at % alignment == 0 && left >= alignment) {
                    const qint64 whole = left - left % alignment;
                    written = calls.writeDirect(fd, zeros.get(), bufferSize, whole);
                    // Refused (or refused part way): the rest goes through the cache.
                    if (written < whole && errno == EINVAL) {
                        alignment = 0;
                        if (written < 0)
                            continue;
                    }
                } else {
                    written = calls.write(fd, zeros.get(), std::min(ChunkSize, left));
                }
                if (written <= 0)
                    return fail(ENOSPC); // a write that makes no progress cannot finish the pass
                at += written;
            }
            offset = end;
        }
        errno = 0;
        if (!calls.flush(fd))
            return fail(EIO);
    }
    return true;
}

bool SecureEraser::renameAndRemove(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& identity,
                                   int* errnum) const
{
    FileOperations& files = *m_services.files;
    EraseCalls& calls = *m_services.calls;
    ItemStatus now;
    Error error;
    if (!files.entryStatus(folder, name, &now, &error)) {
        *errnum = posixCode(error);
        return false;
    }
    if (!identity.isSameEntry(now.identity())) {
        *errnum = ESTALE;
        return false;
    }
    QByteArray current = name;
    const QByteArray newName = cleanupName(name, m_services.nowMs());
    if (calls.renameNoReplace(folder, name, newName)) {
        ItemStatus moved;
        if (files.entryStatus(folder, newName, &moved, nullptr) && identity.isSameEntry(moved.identity())) {
            current = newName;
        } else {
            calls.renameNoReplace(folder, newName, name); // not ours: it gets its name back
            *errnum = ESTALE;
            return false;
        }
    }
    // A new name that is taken already leaves the item under its own name; it is removed as such.
    if (m_services.door->removeEntryIn(folder, current, identity, RemovalMode::Overwritten, &error)
        == RemovalOutcome::Removed)
        return true;
    *errnum = posixCode(error);
    return false;
}

QByteArray SecureEraser::cleanupName(const QByteArray& name, qint64 msSince1970)
{
    char text[64];
    std::snprintf(text, sizeof text, "_cleanup_%.0f_%d", double(msSince1970) / 1000.0,
                  int(quint16(quint64(msSince1970) & 0xFFFF)));
    QByteArray cleanup(text);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0 && dot < name.size() - 1)
        cleanup += name.mid(dot);
    return cleanup;
}
