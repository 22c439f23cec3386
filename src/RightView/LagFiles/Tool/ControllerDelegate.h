#pragma once

#include <QString>

// What the large-file controller tells its screen (main thread).
class ControllerDelegate
{
public:
    virtual ~ControllerDelegate() = default;
    // The tree's lists or states changed: show them again.
    virtual void reloadTreeList() = 0;
    // A deletion's progress: the percent and the path of the item it is at.
    virtual void changeProgressWithPoint(int percent, const QString& path) = 0;
    // The select-all box (0 none, 1 all, 2 some) and the number of fully checked top-level entries.
    virtual void changeSelectAllButtonState(int state, int count) = 0;
};
