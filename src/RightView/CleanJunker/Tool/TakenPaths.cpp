/*
 * Stores paths as a chain of byte records, each pointing to the folder its name belongs in, and
 * rebuilds a text by following the chain up to a starting folder. A folder must therefore be
 * appended before the entries inside it, and numbers handed out earlier mean nothing after
 * clearing.
 */
#include "RightView/CleanJunker/Tool/TakenPaths.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype RecordHeader = sizeof(quint32) + sizeof(quint16);

} // namespace

TakenPaths::Index TakenPaths::folder(const QString& path)
{
    m_folders.append(path);
    // The top bit keeps folders apart from entries: the first folder is 0x80000000, while the
    // first entry is 0.
    return FolderBit | Index(m_folders.size() - 1);
}

TakenPaths::Index TakenPaths::append(const QString& path)
{
    return appendEntry(folder(path), nullptr, 0);
}

TakenPaths::Index TakenPaths::appendEntry(Index folder, const char* name, qsizetype nameSize)
{
    const Index index = Index(m_offsets.size());
    m_offsets.push_back(quint32(m_bytes.size()));
    const quint16 size = quint16(std::clamp<qsizetype>(nameSize, 0, 0xffff));
    char header[RecordHeader];
    // Records follow one another without padding, so the numbers are copied bytewise instead of
    // being read or written through possibly misaligned pointers.
    std::memcpy(header, &folder, sizeof folder);
    std::memcpy(header + sizeof folder, &size, sizeof size);
    m_bytes.insert(m_bytes.end(), header, header + RecordHeader);
    if (size > 0)
        m_bytes.insert(m_bytes.end(), name, name + size);
    return index;
}

void TakenPaths::appendText(Index index, QString& out) const
{
    if (index & FolderBit) {
        out.append(m_folders.at(qsizetype(index & ~FolderBit)));
        return;
    }
    const char* record = m_bytes.data() + m_offsets[index];
    Index folder = 0;
    quint16 size = 0;
    std::memcpy(&folder, record, sizeof folder);
    std::memcpy(&size, record + sizeof folder, sizeof size);
    // The parent's text goes in first; the recursion ends at a number with FolderBit set.
    appendText(folder, out);
    if (size == 0)
        return;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')))
        out.append(QLatin1Char('/'));
    out.append(QFile::decodeName(QByteArray::fromRawData(record + RecordHeader, size)));
}

QString TakenPaths::at(Index index) const
{
    QString text;
    // A number from folder() is not an entry and gives "" here.
    if (index < m_offsets.size())
        appendText(index, text);
    return text;
}

QStringList TakenPaths::toList() const
{
    QStringList list;
    list.reserve(size());
    for (Index i = 0; i < Index(m_offsets.size()); ++i)
        list.append(at(i));
    return list;
}

void TakenPaths::clear()
{
    m_offsets.clear();
    m_bytes.clear();
    m_folders.clear();
}
