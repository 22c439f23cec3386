/*
 * Supplies fixed defaults for data without an order of its own: no comparison here looks at its
 * argument or answers 0, and the description is empty.
 */
#include "RightView/Duplicate/Tool/TreeNodeData.h"

int TreeNodeData::compareName(const TreeNodeData&) const { return -1; }
int TreeNodeData::compareSize(const TreeNodeData&) const { return -1; }
int TreeNodeData::compareDate(const TreeNodeData&) const { return -1; }
int TreeNodeData::compareNameR(const TreeNodeData&) const { return 1; }
int TreeNodeData::compareSizeR(const TreeNodeData&) const { return 1; }
int TreeNodeData::compareDateR(const TreeNodeData&) const { return 1; }
QString TreeNodeData::description() const { return QString(); }
