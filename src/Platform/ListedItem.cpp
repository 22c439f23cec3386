/*
 * Builds listed items and converts between text paths and the file system's bytes with Qt's
 * file-name encoding.
 */
#include "Platform/ListedItem.h"

#include <QFile>

ListedItem::ListedItem(QByteArray itemPath, const ItemIdentity& itemIdentity)
    : path(std::move(itemPath)), identity(itemIdentity)
{
}

ListedItem ListedItem::fromPath(const QString& path) { return ListedItem(QFile::encodeName(path), ItemIdentity()); }

QString ListedItem::displayPath() const { return QFile::decodeName(path); }
