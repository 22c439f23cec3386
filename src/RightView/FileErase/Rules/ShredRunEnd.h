#pragma once

#include "RightView/FileErase/Tool/FileObj.h"

#include <QString>
#include <vector>

class FileOperations;

// The end of a shred run on the page: which view the shred window shows, and what becomes of the
// list's rows.
class ShredRunEnd
{
public:
    static const QString ErasedText; // "Erased"
    static const QString FailedText; // "Failed"

    struct Outcome {
        bool showFailView = false; // the run was stopped, some item ended "Fail", or a ticked row is still there
        int erased = 0;            // ticked rows of which nothing is left
        int failed = 0;            // ticked rows still there
        int mayRemain = 0;         // ticked rows removed whose old contents may remain on their volume
    };

    ShredRunEnd() = delete;

    // Every ticked row gets "Erased" when nothing is at its url any more (an entry of any kind,
    // a link included, counts as something) and no processed item at or inside it ended "Fail"
    // (an item whose overwrite fell short may be gone all the same), and "Failed" otherwise; a row
    // that would be "Erased" but at or inside which an item ended FileObj::MayRemainText gets that
    // text instead. Each leaves the list. Unticked rows stay, in their order. The failure view
    // shows when the user stopped the run, when any processed item ended "Fail", or when any ticked
    // row is still there.
    static Outcome finish(std::vector<FileObjPtr>& rows, const std::vector<FileObjPtr>& processed, bool cancelled,
                          FileOperations& files);

    // Whether something is at path (looked at without following a final link). An entry that
    // cannot be looked at for another reason than its absence counts as there.
    static bool isStillThere(const QString& path, FileOperations& files);
};
