#include "Platform/ListedItem.h"

#include <QFile>

ListedItem::ListedItem(QByteArray itemPath, const ItemIdentity& itemIdentity)
    : path(std::move(itemPath)), identity(itemIdentity)
{
}

ListedItem ListedItem::fromPath(const QString& path) { return ListedItem(QFile::encodeName(path), ItemIdentity()); }

QString ListedItem::displayPath() const { return QFile::decodeName(path); }

QByteArray ListedItem::name() const
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}
