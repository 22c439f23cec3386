#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// The paths a scan of one category took in, in the order it took them in, kept compactly: a walk
// appends each entry as its name in a folder appended before it (or in the folder it started
// from), so a path costs its name's bytes and a few more, not a string of its own. The texts are
// built when asked, each name decoded as the file-name encoding reads it.
class TakenPaths
{
public:
    // An entry's number, or a folder a walk starts from: what names are appended in.
    using Index = quint32;

    bool isEmpty() const { return m_offsets.empty(); }
    qsizetype size() const { return qsizetype(m_offsets.size()); }

    // A folder to append names in that is not itself one of the paths.
    Index folder(const QString& path);
    // Appends a path given whole; answers its number.
    Index append(const QString& path);
    // Appends the entry name (bytes as the folder lists them) of folder (an entry's number or a
    // folder()); answers its number. The path is the folder's, "/" (unless the folder's text ends
    // with one) and the name.
    Index appendEntry(Index folder, const char* name, qsizetype nameSize);

    // The path of one entry; all of them, in order.
    QString at(Index index) const;
    QStringList toList() const;

    void clear();

private:
    void appendText(Index index, QString& out) const;

    // Marks a folder() in an Index.
    static constexpr Index FolderBit = 0x80000000u;
    // Per entry: where its record starts in m_bytes. A record is the folder's Index (4 bytes), the
    // name's size (2 bytes; 0 for a path given whole, which is its folder()), then the name.
    std::vector<quint32> m_offsets;
    std::vector<char> m_bytes;
    QStringList m_folders;
};
