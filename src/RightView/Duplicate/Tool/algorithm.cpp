/*
 * Finds files of equal content by steps of rising cost: size, first KiB, last bytes, whole-file
 * checksum, then the bytes themselves. getDuplicateFile matches one reference against a list,
 * while sortByContent settles a whole class of same-size files at once. Both leave their results
 * on the records, where a checksum or content group of 0 means not known yet and the failed flags
 * stop ensureHead and ensureWhole from trying again. Content groups set by sortByContent let
 * findFileWithMd5 answer later without reading. The read buffers are shared members, so calls on
 * one object must not overlap.
 */
#include "RightView/Duplicate/Tool/algorithm.h"

#include "Platform/Log.h"
#include "RightView/Duplicate/Tool/crc.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What a comparison reads of each file at a time, and how many files it holds open at once.
constexpr qint64 compareChunk = 64 * 1024;
constexpr size_t maxOpenFiles = 32;

} // namespace

algorithm::algorithm(ScanFileSystem& fileSystem) : m_fileSystem(fileSystem) {}

// Short reads are joined, so a count below length means that the end of the file was reached;
// callers compare the count with the one they expect.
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
    return openListed(item.filePath, item.listed, message);
}

std::unique_ptr<ScanReader> algorithm::openListed(const QByteArray& path, const ScanStatus& listed, const char* message)
{
    int error = 0;
    auto reader = m_fileSystem.openFile(path, &error);
    if (!reader) {
        writeLog(QString::fromLatin1(message).arg(QFile::decodeName(path)));
        return nullptr;
    }
    // A listed inode of 0 means there is no identity to check, and the opened file is then
    // accepted as it is. A mismatch gives null without a log line, unlike a failed open.
    if (listed.inode != 0 && !listed.isSameEntry(reader->status()))
        return nullptr;
    return reader;
}

// Opens by path alone, without the check against a listing. A result of 0 can mean an empty file
// as well as a failed open.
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
    quint64 value = 0;
    if (!headChecksum(item.filePath, item.listed, item.fileSize, &value))
        return false;
    item.md5_1k = value;
    return true;
}

bool algorithm::headChecksum(const QByteArray& path, const ScanStatus& listed, quint64 size, quint64* value)
{
    auto reader = openListed(path, listed, "open file:%1 failed");
    if (!reader)
        return false;
    // What is read of the head fits a small buffer; the large one is made only for whole reads.
    char head[headSize];
    // A file listed shorter than 1 KiB is read to its end, which must be where the listing said.
    const qint64 expected = qint64(std::min<quint64>(size, headSize));
    // Asks for the full 1024 bytes even when fewer are expected, so that growth shows: a file
    // listed with 300 bytes that now holds 500 gives 500 against 300 and fails. A file listed with
    // 5000 bytes is only checked for having its first 1024.
    const qint64 got = readFully(*reader, head, headSize);
    if (got != expected)
        return false;
    *value = crc::crc64(reinterpret_cast<const unsigned char*>(head), quint32(got));
    return true;
}

bool algorithm::getMD5(fileAttrbItem& item)
{
    if (item.fileSize == 0)
        return false;
    // Both checksums start from crc::initialValue and here cover the same bytes, so they are equal
    // by construction.
    if (item.fileSize < quint64(headSize) && item.md5_1k != 0) {
        item.md5 = item.md5_1k;
        return true;
    }
    auto reader = openListed(item, "open file failed:%1");
    if (!reader)
        return false;
    // Cheap test before reading; the count of bytes after the loop still catches a file that
    // changes while it is read.
    if (reader->status().size != item.fileSize)
        return false;
    if (m_Buf.empty())
        m_Buf.resize(size_t(bufferSize));
    quint64 value = crc::initialValue;
    quint64 total = 0;
    // Only a short read or too many bytes end the loop. A file of 10 MiB is read as 4, 4 and 2
    // MiB; one of exactly 4 MiB needs a second read that returns 0, which proves that nothing
    // follows. A file that keeps growing is given up as soon as total passes the recorded size.
    for (;;) {
        if (stopped())
            return false;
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

// Does not look at md5Failed, so a file that failed before is read again, unlike in ensureWhole.
bool algorithm::getSingleMd5WithData(fileAttrbItem& item) { return item.md5 != 0 || getMD5(item); }

// Both results are taken before they are combined, so the second file's checksum is computed and
// stored even when the first one fails.
bool algorithm::compareWholeFile(fileAttrbItem& one, fileAttrbItem& other)
{
    const bool first = one.md5 != 0 || getMD5(one);
    const bool second = other.md5 != 0 || getMD5(other);
    return first && second && one.md5 == other.md5;
}

// A record is in one of three states: checksum known, failed before, or untried. Only the untried
// one leads to a read.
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

// Works like ensureHead for the whole file. A read ended by the stop flag also counts as a failure
// and is remembered.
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
    // The tests run from cheap to dear. The first KiB drops most unlike files after a small read,
    // content groups decide without reading, and only then are whole files read and compared.
    for (const FileItemPtr& candidate : sameSize) {
        if (candidate == reference || !ensureHead(*candidate) || candidate->md5_1k != reference->md5_1k)
            continue;
        // Compared already: their content groups tell.
        if (reference->contentGroup != 0 && candidate->contentGroup != 0) {
            if (candidate->contentGroup == reference->contentGroup)
                out.push_back(candidate);
            continue;
        }
        // Without the reference's checksum no further match can be decided, so matches gathered so
        // far are dropped instead of returning a partial group.
        if (!ensureWhole(*reference)) {
            out.clear();
            return false;
        }
        if (ensureWhole(*candidate) && candidate->md5 == reference->md5 && sameContent(*reference, *candidate))
            out.push_back(candidate);
    }
    // No copy found is still a success: out is empty and sameSize keeps its records.
    if (out.empty())
        return true;
    out.push_back(reference);
    // Records are matched by pointer, so exactly the ones reported leave the list and a later
    // reference does not meet them again.
    sameSize.erase(std::remove_if(sameSize.begin(), sameSize.end(),
                                  [&](const FileItemPtr& item) {
                                      return std::find(out.begin(), out.end(), item) != out.end();
                                  }),
                   sameSize.end());
    return true;
}

// Works on its own list of same-size records, so remaining is not changed and the caller must take
// out the matches itself. A true result with an empty out means that no copy was found. When it
// returns before the checksum step, out is left as it was.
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

bool algorithm::sameBytes(const fileAttrbItem& one, const fileAttrbItem& other)
{
    // Two names of one file on disk share their bytes, so they are refused here before anything is
    // opened.
    if (one.fileSize != other.fileSize || one.listed.isSameEntry(other.listed))
        return false;
    auto first = openListed(one, "open file failed:%1");
    auto second = first ? openListed(other, "open file failed:%1") : nullptr;
    if (!second || first->status().size != one.fileSize || second->status().size != other.fileSize)
        return false;
    // Grown to bufferSize although compareChunk would do here: getMD5 sizes this buffer only when
    // it is empty, and then reads bufferSize bytes into it.
    if (m_Buf.size() < size_t(compareChunk))
        m_Buf.resize(size_t(bufferSize));
    m_other.resize(size_t(compareChunk));
    // The last chunk is cut to what is left: 150000 bytes are compared as 65536, 65536 and 18928.
    // A file that has become shorter gives fewer bytes than expected and counts as different.
    for (quint64 offset = 0; offset < one.fileSize; offset += quint64(compareChunk)) {
        const qint64 expected = qint64(std::min<quint64>(quint64(compareChunk), one.fileSize - offset));
        if (stopped())
            return false;
        if (readFully(*first, m_Buf.data(), expected) != expected || readFully(*second, m_other.data(), expected) != expected
            || std::memcmp(m_Buf.data(), m_other.data(), size_t(expected)) != 0)
            return false;
    }
    return true;
}

bool algorithm::sameContent(fileAttrbItem& reference, fileAttrbItem& candidate)
{
    if (reference.contentGroup != 0 && candidate.contentGroup != 0)
        return reference.contentGroup == candidate.contentGroup;
    if (!sameBytes(reference, candidate))
        return false;
    // A group already known on either side is kept, so records that joined it earlier stay tied to
    // both files. With reference 0 and candidate 7 both end as 7; with both 0 they share a new
    // number.
    if (reference.contentGroup == 0)
        reference.contentGroup = candidate.contentGroup != 0 ? candidate.contentGroup : fileAttrbItem::newContentGroup();
    candidate.contentGroup = reference.contentGroup;
    return true;
}

// A fresh group matches no other record, so later lookups tell this file apart without opening it,
// and the flag keeps ensureWhole from reading it while md5 is 0.
void algorithm::settleUnread(fileAttrbItem& item)
{
    item.contentGroup = fileAttrbItem::newContentGroup();
    item.md5Failed = true;
}

std::vector<std::vector<fileAttrbItem*>> algorithm::splitByTail(const std::vector<fileAttrbItem*>& files)
{
    const quint64 size = files.front()->fileSize;
    // Files up to 64 KiB fit in one comparison chunk, so a separate read of their ends would save
    // nothing.
    if (size <= quint64(tailFrom) || files.size() < 2)
        return {files};
    char tail[tailSize];
    std::vector<fileAttrbItem*> kept;
    std::vector<quint64> tails;
    for (fileAttrbItem* item : files) {
        if (stopped()) {
            // Files already given a group keep it; the rest are settled as unread, and the empty
            // result leaves the caller nothing to compare.
            for (fileAttrbItem* file : files)
                if (file->contentGroup == 0)
                    settleUnread(*file);
            return {};
        }
        auto reader = item->fileSize == size ? openListed(*item, "open file failed:%1") : nullptr;
        if (!reader || reader->status().size != size) {
            settleUnread(*item);
            continue;
        }
        qint64 got = 0;
        while (got < tailSize) {
            // The offset moves on with got, so a short read continues where it stopped. For a size
            // of 100000 the first read starts at 95904, and after 1000 bytes the next one starts
            // at 96904.
            const qint64 n = reader->readAt(tail + got, tailSize - got, size - quint64(tailSize - got));
            if (n < 0 && reader->error() == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got != tailSize) // no reading at an offset here, or the read failed: the comparison tells
            return {files};
        kept.push_back(item);
        tails.push_back(crc::crc64(reinterpret_cast<const unsigned char*>(tail), quint32(tailSize)));
    }
    // Files whose last bytes differ hold other bytes; the others still have to be compared.
    std::vector<std::vector<fileAttrbItem*>> parts;
    std::vector<quint64> partTails;
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto found = std::find(partTails.begin(), partTails.end(), tails[i]);
        if (found == partTails.end()) {
            partTails.push_back(tails[i]);
            parts.push_back({kept[i]});
        } else {
            parts[size_t(found - partTails.begin())].push_back(kept[i]);
        }
    }
    return parts;
}

// Expects files of one size, as the first one's size is taken for all. Each part of equal ends
// then takes one of three ways: settled when alone, compared directly when all of it can be open
// at once, or first split by checksum.
void algorithm::sortByContent(const std::vector<fileAttrbItem*>& files)
{
    if (files.empty())
        return;
    for (const std::vector<fileAttrbItem*>& part : splitByTail(files)) {
        if (part.size() == 1) {
            // The file is unique by its end alone. Its md5 stays unset and is not marked as
            // failed, so ensureWhole can still compute it later.
            part.front()->contentGroup = fileAttrbItem::newContentGroup();
            continue;
        }
        if (part.size() <= maxOpenFiles) {
            compareInRounds(part);
            continue;
        }
        // Many files of one size, first and last bytes: read one at a time for their checksums
        // first, so each is read a bounded number of times; only files of equal checksums are
        // then compared byte for byte.
        std::vector<std::vector<fileAttrbItem*>> same;
        std::vector<quint64> sums;
        for (fileAttrbItem* item : part) {
            // After a stop the remaining files pass through here quickly, each settled without
            // being read.
            if (stopped() || !ensureWhole(*item)) {
                settleUnread(*item);
                continue;
            }
            const auto found = std::find(sums.begin(), sums.end(), item->md5);
            if (found == sums.end()) {
                sums.push_back(item->md5);
                same.push_back({item});
            } else {
                same[size_t(found - sums.begin())].push_back(item);
            }
        }
        for (const std::vector<fileAttrbItem*>& equalSums : same) {
            if (equalSums.size() == 1)
                equalSums.front()->contentGroup = fileAttrbItem::newContentGroup();
            else
                compareInRounds(equalSums);
        }
    }
}

// Partition refinement: all readable members start in one set, and each chunk splits every set by
// the bytes just read. Sets that last to the end hold equal files. One file of each content found
// joins the later rounds, so that new files can be matched with earlier ones.
void algorithm::compareInRounds(const std::vector<fileAttrbItem*>& files)
{
    struct Member {
        fileAttrbItem* item = nullptr;
        bool known = false; // a file of a content found in an earlier round
        std::unique_ptr<ScanReader> reader;
        quint64 value = crc::initialValue;
        char* bytes = nullptr; // the chunk just read, in one of m_chunks
    };
    // A known file already has its group from an earlier round, so a failure now only closes it
    // and leaves its record alone.
    auto failed = [](Member& member) {
        member.reader.reset();
        if (!member.known) {
            member.item->contentGroup = fileAttrbItem::newContentGroup();
            member.item->md5Failed = true;
        }
    };
    if (files.empty())
        return;
    const quint64 size = files.front()->fileSize;
    std::vector<fileAttrbItem*> known; // one file of each content found so far
    size_t next = 0;
    while (next < files.size()) {
        if (stopped()) {
            // Nothing left is settled: each stays a content of its own.
            for (; next < files.size(); ++next) {
                files[next]->contentGroup = fileAttrbItem::newContentGroup();
                files[next]->md5Failed = true;
            }
            return;
        }
        std::vector<Member> members(known.size());
        for (size_t i = 0; i < known.size(); ++i)
            members[i] = Member{known[i], true, nullptr, crc::initialValue, nullptr};
        // The second condition lets in at least one new file even when known files fill the limit;
        // without it the outer loop would not advance. With 100 equal files the rounds take 32,
        // 31, 31 and 6 new ones, as one known file is read along from the second round on.
        while (next < files.size() && (members.size() < maxOpenFiles || members.size() == known.size()))
            members.push_back(Member{files[next++], false, nullptr, crc::initialValue, nullptr});
        const bool lastRound = next >= files.size();

        // Sets of members whose bytes agreed so far; a member left alone in the last round is done.
        std::vector<std::vector<size_t>> sets(1);
        for (size_t i = 0; i < members.size(); ++i) {
            Member& member = members[i];
            if (member.item->fileSize != size) {
                failed(member);
                continue;
            }
            member.reader = openListed(*member.item, "open file failed:%1");
            if (!member.reader || member.reader->status().size != size) {
                failed(member);
                continue;
            }
            // Growing the outer vector moves the inner ones without moving their storage, so the
            // bytes pointers given to earlier members stay valid.
            if (m_chunks.size() <= i)
                m_chunks.resize(i + 1);
            std::vector<char>& chunk = m_chunks[i];
            if (chunk.size() < std::min<quint64>(quint64(compareChunk), size))
                chunk.resize(size_t(std::min<quint64>(quint64(compareChunk), size)));
            member.bytes = chunk.data();
            sets.front().push_back(i);
        }
        // Closes the reader early. Unlike failed, it does not set md5Failed, since the file was
        // readable and merely has no match.
        auto settleAlone = [&](size_t index) {
            Member& member = members[index];
            member.reader.reset();
            if (!member.known)
                member.item->contentGroup = fileAttrbItem::newContentGroup();
        };
        if (lastRound && sets.front().size() == 1) {
            settleAlone(sets.front().front());
            sets.clear();
        }
        // The readers of all sets advance together, so in each pass every member still in a set
        // stands at the same offset.
        for (quint64 offset = 0; offset < size && !sets.empty(); offset += quint64(compareChunk)) {
            const qint64 expected = qint64(std::min<quint64>(quint64(compareChunk), size - offset));
            if (stopped()) {
                for (const std::vector<size_t>& set : sets)
                    for (size_t index : set)
                        failed(members[index]);
                sets.clear();
                break;
            }
            std::vector<std::vector<size_t>> refined;
            for (const std::vector<size_t>& set : sets) {
                std::vector<std::vector<size_t>> parts;
                for (size_t index : set) {
                    Member& member = members[index];
                    if (readFully(*member.reader, member.bytes, expected) != expected) {
                        failed(member);
                        continue;
                    }
                    member.value = crc::update(member.value, reinterpret_cast<const unsigned char*>(member.bytes),
                                               size_t(expected));
                    // Comparing with one member of each part is enough, as all members of a part
                    // hold the same bytes in this chunk.
                    auto part = std::find_if(parts.begin(), parts.end(), [&](const std::vector<size_t>& existing) {
                        return std::memcmp(members[existing.front()].bytes, member.bytes, size_t(expected)) == 0;
                    });
                    if (part == parts.end())
                        parts.push_back({index});
                    else
                        part->push_back(index);
                }
                for (std::vector<size_t>& part : parts) {
                    // Before the last round a file left alone must still be read to its end,
                    // because a file of a later round may equal it and it then serves as the known
                    // one.
                    if (lastRound && part.size() == 1)
                        settleAlone(part.front());
                    else
                        refined.push_back(std::move(part));
                }
            }
            sets = std::move(refined);
        }
        // What is left agreed to the end: one content per set.
        for (const std::vector<size_t>& set : sets) {
            quint64 group = 0;
            for (size_t index : set)
                if (members[index].known) {
                    group = members[index].item->contentGroup;
                    break;
                }
            // No known file in the set means a new content: it gets a new group, and its first
            // member stands for it in later rounds.
            if (group == 0) {
                group = fileAttrbItem::newContentGroup();
                known.push_back(members[set.front()].item);
            }
            for (size_t index : set) {
                Member& member = members[index];
                if (member.known)
                    continue;
                member.item->contentGroup = group;
                // The value was carried over every chunk from crc::initialValue, so it equals what
                // getMD5 would store and spares that read.
                member.item->md5 = member.value;
            }
        }
    }
}
