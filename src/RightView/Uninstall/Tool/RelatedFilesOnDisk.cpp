/*
 * Brings a list found earlier up to date in two steps. measure reads the disk and keeps the sizes
 * beside the records without changing them; apply later writes those sizes into the records, so
 * the slow part can run off the main thread while the records are on show.
 */
#include "RightView/Uninstall/Tool/RelatedFilesOnDisk.h"

#include "Public/CommUti.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "RightView/Uninstall/Tool/UninstallLists.h"

RelatedFilesOnDisk RelatedFilesOnDisk::measure(const YbAppItemList& files, FileOperations& fileOperations)
{
    RelatedFilesOnDisk onDisk;
    YbAppItemList kept;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const YbAppItemPtr& item = files.at(i);
        if (!item || (i > 0 && !UninstallLists::itemExists(fileOperations, item->path)))
            continue;
        onDisk.m_kept.push_back({item, CommUti::sizeOfFileRef(item->path)});
        kept.append(item);
    }
    // Each byte once: an item inside another one kept adds nothing.
    quint64 total = 0;
    // Records are matched by pointer, not by path. With a bundle of 100 bytes and an item of 30
    // inside it, only the bundle comes back here and the total is 100.
    for (const YbAppItemPtr& outer : RelatedAppFilesScanner::outermostItems(kept, true)) {
        for (const Measured& measured : onDisk.m_kept) {
            if (measured.item == outer) {
                total += measured.bytes;
                break;
            }
        }
    }
    onDisk.m_totalSize = CommUti::convertVolSpace(total);
    return onDisk;
}

YbAppItemList RelatedFilesOnDisk::apply() const
{
    YbAppItemList kept;
    for (const Measured& measured : m_kept) {
        measured.item->setMeasuredSize(measured.bytes);
        kept.append(measured.item);
    }
    return kept;
}
