#pragma once

#include "Platform/ListedItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class YbAppItem;
// Records are shared between the lists, the workers that size them and the related-files window;
// a list holds them by identity (two records with the same path are two entries).
using YbAppItemPtr = std::shared_ptr<YbAppItem>;
using YbAppItemList = QList<YbAppItemPtr>;

// The uninstaller's record of one listed application, widget or plug-in, or of one file or folder
// that belongs to an application (a related file). RelatedAppFilesScanner makes them.
//
// The record carries no image: the lists ask the desktop for the icon of path when they draw a
// row, on the main thread, which is the only thread that may make images.
//
// Once a record is listed, its fields change only on the main thread; workers read only path,
// which never changes after the record was made.
class YbAppItem
{
public:
    // Empty texts, the current time as date, every flag false, no related files.
    YbAppItem();

    // A new record with the same name, executableName, path, bundleID, bundleVersion, date,
    // isSystemAppStr, listed entry, size and measured bytes; the flags start false and relatedFiles and
    // lastUsedDate empty.
    YbAppItemPtr copy() const;

    bool isSystemApp = false; // the bundle identifier begins with "com.apple."
    bool bIsSelected = false;
    bool bIsGetSize = false;  // the uninstaller has started to size this row
    // An application bundle of an uninstall (the listed one or one nested in it), whose removal is
    // the job, rather than a file it left in the Library folders.
    bool isApplicationBundle = false;

    QString name;
    QString executableName; // empty; carried over by copies
    QString path;
    QString bundleID;       // "" when the bundle declares none
    QString bundleVersion;  // "" when the bundle declares none
    QDateTime date;         // creation date of path; invalid when the file system keeps none
    QString isSystemAppStr; // "YES" or "NO"
    QDateTime lastUsedDate; // filled by no operation
    std::optional<YbAppItemList> relatedFiles; // none until the uninstaller looked them up
    // The entry at path as it was when the record was made (its path's bytes and identity): an
    // uninstall removes it only while it is still that entry. Unknown when nothing was there.
    ListedItem listed;

    // The size text ("0KB", "计算中…" or a text of CommUti::convertVolSpace).
    const QString& size() const { return m_size; }
    // Shows another size text; the record then holds no measured byte count.
    void setSize(const QString& text);
    // The text of a tree that was just measured at bytes, keeping the count itself too.
    void setMeasuredSize(quint64 bytes);
    // The byte count behind size() when it came from setMeasuredSize.
    std::optional<quint64> measuredBytes() const { return m_measuredBytes; }

private:
    QString m_size;
    std::optional<quint64> m_measuredBytes;
};
