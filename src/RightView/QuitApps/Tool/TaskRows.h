#pragma once

#include "Public/CheckBoxImage.h"
#include "RightView/QuitApps/Tool/TaskLister.h"

#include <set>
#include <vector>

// The process manager's rows and their choice, in the order their applications were first found.
// Main thread only: a listing made on a worker is applied here.
class TaskRows
{
public:
    const std::vector<TaskManagerInfo>& rows() const { return m_rows; }
    const TaskManagerInfo* rowAt(int row) const;
    int count() const { return int(m_rows.size()); }

    // A listing: the rows of applications that ended are dropped, the others take their new memory,
    // and each application not shown yet is appended, ticked.
    void apply(TaskLister::Result listing);
    // Every row goes, and the next listing takes every application in anew, also one force-quit
    // that still runs (the refresh button).
    void clear();

    // A row's box turns over; false for no such row.
    bool toggle(int row);
    // The header's box: with every row ticked, none is; otherwise all are. False when nothing
    // changed.
    bool chooseAllOrNone();

    // None, some or all rows ticked (None for no rows).
    CheckBoxImage::State selectionState() const;
    // The force-quit button is usable while a row is ticked.
    bool canForceQuit() const { return selectionState() != CheckBoxImage::State::None; }

    // The ticked rows, in order (for a force quit).
    std::vector<TaskManagerInfo> chosen() const;
    // The rows of these processes leave the list (they were force-quit); their processes do not
    // come back as new rows while a listing still finds them ending.
    void removeQuit(const std::vector<TaskManagerInfo::Key>& quit);

private:
    std::vector<TaskManagerInfo> m_rows;
    std::set<TaskManagerInfo::Key> m_quit;
};
