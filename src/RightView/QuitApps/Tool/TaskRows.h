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
    // Every row goes (the refresh button lists them all anew).
    void clear() { m_rows.clear(); }

    // A row's box turns over; false for no such row.
    bool toggle(int row);
    // The header's box: with every row ticked, none is; otherwise all are. False when nothing
    // changed.
    bool chooseAllOrNone();

    // None, some or all rows ticked (None for no rows).
    CheckBoxImage::State selectionState() const;
    // The force-quit button is usable while a row is ticked.
    bool canForceQuit() const { return selectionState() != CheckBoxImage::State::None; }

    // The ticked rows leave the list (for a force quit); answers them. Their processes do not come
    // back as new rows while a listing still finds them ending.
    std::vector<TaskManagerInfo> takeChosen();

private:
    std::vector<TaskManagerInfo> m_rows;
    std::set<TaskManagerInfo::Key> m_quit;
};
