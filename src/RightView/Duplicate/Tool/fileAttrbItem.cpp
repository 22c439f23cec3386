/*
 * Builds the record of a listed entry and provides the checksum test and the content group
 * numbers.
 */
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QFile>
#include <atomic>

fileAttrbItem::fileAttrbItem(const QByteArray& path, const ScanStatus& status, bool withDate)
    : filePathName(QFile::decodeName(path)), filePath(path), fileSize(status.size), listed(status)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Without a slash the position is -1, and the whole path becomes the name.
    fileName = QFile::decodeName(path.mid(slash + 1));
    if (withDate)
        ModificationDate = QDateTime::fromMSecsSinceEpoch(status.mtimeNs / 1000000);
}

bool fileAttrbItem::isEqual(const fileAttrbItem* one, const fileAttrbItem* other)
{
    return one && other && one->md5 != 0 && other->md5 != 0 && one->md5 == other->md5;
}

quint64 fileAttrbItem::newContentGroup()
{
    // Counting starts at 1, since 0 means not compared.
    static std::atomic<quint64> last{0};
    return last.fetch_add(1) + 1;
}
