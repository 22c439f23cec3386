#include "RightView/Duplicate/Tool/algorithm.h"

#include "Platform/Log.h"
#include "RightView/Duplicate/Tool/crc.h"

#include <QFile>
#include <algorithm>
#include <cerrno>

algorithm::algorithm(ScanFileSystem& fileSystem) : m_fileSystem(fileSystem) {}

qint64 algorithm::readFully(ScanReader& reader, char* buffer, qint64 length)
{
    qint64 got = 0;
    while (got < length) {
        const qint64 n = reader.read(buffer + got, length - got);
        if (n < 0) {
            if (reader.error() == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::unique_ptr<ScanReader> algorithm::openListed(const fileAttrbItem& item, const char* message)
{
    int error = 0;
    auto reader = m_fileSystem.openFile(item.filePath, &error);
    if (!reader) {
        writeLog(QString::fromLatin1(message).arg(item.filePathName));
        return nullptr;
    }
    if (item.listed.inode != 0 && !item.listed.isSameEntry(reader->status()))
        return nullptr;
    return reader;
}

quint64 algorithm::getFileSize(const QByteArray& path)
{
    int error = 0;
    auto reader = m_fileSystem.openFile(path, &error);
    if (!reader) {
        writeLog(QStringLiteral("open file failed:%1").arg(QFile::decodeName(path)));
        return 0;
    }
    return reader->status().size;
}

bool algorithm::getMD5_1K(fileAttrbItem& item)
{
    auto reader = openListed(item, "open file:%1 failed");
    if (!reader)
        return false;
    if (m_Buf.empty())
        m_Buf.resize(size_t(bufferSize));
    // A file listed shorter than 1 KiB is read to its end, which must be where the listing said.
    const qint64 expected = qint64(std::min<quint64>(item.fileSize, headSize));
    const qint64 got = readFully(*reader, m_Buf.data(), headSize);
    if (got != expected)
        return false;
    item.md5_1k = crc::crc64(reinterpret_cast<const unsigned char*>(m_Buf.data()), quint32(got));
    return true;
}

bool algorithm::getMD5(fileAttrbItem& item)
{
    if (item.fileSize == 0)
        return false;
    if (item.fileSize < quint64(headSize) && item.md5_1k != 0) {
        item.md5 = item.md5_1k;
        return true;
    }
    auto reader = openListed(item, "open file failed:%1");
    if (!reader)
        return false;
    if (reader->status().size != item.fileSize)
        return false;
    if (m_Buf.empty())
        m_Buf.resize(size_t(bufferSize));
    quint64 value = crc::initialValue;
    quint64 total = 0;
    for (;;) {
        const qint64 got = readFully(*reader, m_Buf.data(), bufferSize);
        if (got < 0)
            return false;
        value = crc::update(value, reinterpret_cast<const unsigned char*>(m_Buf.data()), size_t(got));
        total += quint64(got);
        if (got < bufferSize || total > item.fileSize)
            break;
    }
    if (total != item.fileSize)
        return false;
    item.md5 = value;
    return true;
}

bool algorithm::getSingleMd5WithData(fileAttrbItem& item) { return item.md5 != 0 || getMD5(item); }

bool algorithm::compareWholeFile(fileAttrbItem& one, fileAttrbItem& other)
{
    const bool first = one.md5 != 0 || getMD5(one);
    const bool second = other.md5 != 0 || getMD5(other);
    return first && second && one.md5 == other.md5;
}

bool algorithm::ensureHead(fileAttrbItem& item)
{
    if (item.md5_1k != 0)
        return true;
    if (item.md5_1kFailed)
        return false;
    if (!getMD5_1K(item))
        item.md5_1kFailed = true;
    return !item.md5_1kFailed;
}

bool algorithm::ensureWhole(fileAttrbItem& item)
{
    if (item.md5 != 0)
        return true;
    if (item.md5Failed)
        return false;
    if (!getMD5(item))
        item.md5Failed = true;
    return !item.md5Failed;
}

bool algorithm::findFileWithSize(const std::vector<FileItemPtr>& list, std::vector<FileItemPtr>& out,
                                 const fileAttrbItem& reference)
{
    for (const FileItemPtr& item : list)
        if (item->fileSize == reference.fileSize)
            out.push_back(item);
    return true;
}

bool algorithm::findFileWithMd5(std::vector<FileItemPtr>& sameSize, std::vector<FileItemPtr>& out,
                                const FileItemPtr& reference)
{
    out.clear();
    if (!ensureHead(*reference))
        return false;
    for (const FileItemPtr& candidate : sameSize) {
        if (candidate == reference || !ensureHead(*candidate) || candidate->md5_1k != reference->md5_1k)
            continue;
        if (!ensureWhole(*reference)) {
            out.clear();
            return false;
        }
        if (ensureWhole(*candidate) && candidate->md5 == reference->md5)
            out.push_back(candidate);
    }
    if (out.empty())
        return true;
    out.push_back(reference);
    sameSize.erase(std::remove_if(sameSize.begin(), sameSize.end(),
                                  [&](const FileItemPtr& item) {
                                      return std::find(out.begin(), out.end(), item) != out.end();
                                  }),
                   sameSize.end());
    return true;
}

bool algorithm::getDuplicateFile(const FileItemPtr& reference, const std::vector<FileItemPtr>& remaining,
                                 std::vector<FileItemPtr>& out)
{
    if (!reference)
        return false;
    std::vector<FileItemPtr> sameSize;
    findFileWithSize(remaining, sameSize, *reference);
    sameSize.erase(std::remove(sameSize.begin(), sameSize.end(), reference), sameSize.end());
    if (sameSize.empty())
        return false;
    return findFileWithMd5(sameSize, out, reference);
}
