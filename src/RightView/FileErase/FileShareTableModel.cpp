#include "RightView/FileErase/FileShareTableModel.h"

#include "Public/CheckBoxImage.h"
#include "Public/PathToolTip.h"
#include "Public/CommUti.h"
#include "Public/TemplateImage.h"
#include "Public/ImageTextCell.h"
#include "Public/UninstallIcon.h"

#include <QFileIconProvider>
#include <QIcon>
#include <QSize>

namespace {

// The icon of a record: the generic folder for a folder record, else the desktop's icon of the
// item's kind (a file of its extension when the desktop has no icon for the item itself).
QPixmap iconFor(const FileObj& record)
{
    if (!record.isDir)
        return UninstallIcon::fileIcon(record.url);
    static const QFileIconProvider provider;
    return provider.icon(QFileIconProvider::Folder).pixmap(QSize(32, 32));
}

} // namespace

FileShareTableModel::FileShareTableModel(const std::vector<FileObjPtr>* rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
}

QString FileShareTableModel::columnIdentifier(int column)
{
    static const char* const identifiers[] = {"CheckBox", "name", "path", "size", "type"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(identifiers[column]) : QString();
}

QString FileShareTableModel::sizeText(const FileObj& record)
{
    return record.isDir ? QStringLiteral("--") : CommUti::convertVolSpace(quint64(std::max<qint64>(record.size, 0)));
}

void FileShareTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int FileShareTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows->size());
}

int FileShareTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FileShareTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows->size()))
        return {};
    const FileObj& record = *m_rows->at(size_t(index.row()));
    if (role == Qt::SizeHintRole)
        return QSize(0, kRowHeight);
    switch (index.column()) {
    case CheckBoxColumn: {
        const QString image = CheckBoxImage::forChecked(record.isSelect);
        if (role == ImageNameRole)
            return image;
        if (role == Qt::DecorationRole)
            return imageNamed(image);
        return {};
    }
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
        case ImageTextCell::PrimaryTextRole:
            return record.name;
        case Qt::ToolTipRole:
            return pathToolTip(record.url);
        case Qt::DecorationRole:
            return iconFor(record);
        default:
            return {};
        }
    case PathColumn:
        if (role == Qt::ToolTipRole)
            return pathToolTip(record.url);
        return role == Qt::DisplayRole ? QVariant(record.url) : QVariant();
    case SizeColumn:
        return role == Qt::DisplayRole ? QVariant(sizeText(record)) : QVariant();
    case TypeColumn:
        return role == Qt::DisplayRole ? QVariant(record.type) : QVariant();
    default:
        return {};
    }
}

QVariant FileShareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == ColumnIdentifierRole)
        return columnIdentifier(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("名称");
    case PathColumn:
        return QStringLiteral("路径");
    case SizeColumn:
        return QStringLiteral("大小");
    case TypeColumn:
        return QStringLiteral("类型");
    default:
        return QString();
    }
}

Qt::ItemFlags FileShareTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
