/*
 * Fetches a row's record through the model's RecordRole; a variant without one converts to a
 * default pointer.
 */
#include "RightView/Brower/BrowerButtonCell.h"

#include "RightView/Brower/BroTableModel.h"

BrowerObjPtr BrowerButtonCell::broObj(const QModelIndex& index)
{
    return index.data(BroTableModel::RecordRole).value<BrowerObjPtr>();
}
