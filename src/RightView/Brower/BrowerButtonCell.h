#pragma once

#include "Public/CheckButtonCell.h"
#include "RightView/Brower/Tool/BrowerObj.h"

// The check-box column of the browser page's lists ("FSelect" and "SSelect"): the shared check-box
// column, whose rows each carry their record (BroTableModel::RecordRole).
class BrowerButtonCell : public CheckButtonCell
{
    Q_OBJECT
public:
    using CheckButtonCell::CheckButtonCell;

    // The record of the row at index; null when it has none.
    static BrowerObjPtr broObj(const QModelIndex& index);
};
