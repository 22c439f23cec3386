#pragma once

#include <QString>
#include <memory>

class LeftCellViewCtr;

// One navigation cell as the pane describes it: its title, the base name of its icon image, the
// page id it shows, whether it is the selected cell, and the controller that draws it.
struct LeftCellItem {
    QString cellName;      // "CellName"
    QString cellIcon;      // "CellIcon"
    int cellId = 0;        // "CellID", 0 to 9
    bool cellSelected = false; // "CellSelected"; true for exactly one cell
    std::unique_ptr<LeftCellViewCtr> cellCtl; // "CellCtl"; the item owns its controller

    LeftCellItem();
    ~LeftCellItem();
    LeftCellItem(const LeftCellItem&) = delete;
    LeftCellItem& operator=(const LeftCellItem&) = delete;
};
