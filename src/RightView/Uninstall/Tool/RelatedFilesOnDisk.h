#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class FileOperations;

// What a related-files list found earlier holds on the disk now, for the related-files window to
// show when it opens: the items still there, each measured again, and the size of them all. The
// first item (the application's own bundle) always stays, since it names its group; an item
// that is gone since the list was made is left out.
class RelatedFilesOnDisk
{
public:
    // Looks at each item's path through fileOperations and measures what is there (any thread:
    // reads only the paths).
    static RelatedFilesOnDisk measure(const YbAppItemList& files, FileOperations& fileOperations);

    // Gives each item kept its new size and answers them in list order (main thread: the records
    // may be shown).
    YbAppItemList apply() const;

    // The size text of the items kept, each byte once.
    const QString& totalSize() const { return m_totalSize; }

private:
    struct Measured {
        YbAppItemPtr item;
        quint64 bytes = 0;
    };
    std::vector<Measured> m_kept;
    QString m_totalSize;
};
