/*
 * Implements the three-way comparisons that TreeNode's sorting calls through TreeNodeData, by
 * name, size and date. The ascending forms share file-local helpers, and the R forms call the same
 * helpers with the operands swapped. Data of another class sorts after this one in ascending order
 * and before it in descending order.
 */
#include "RightView/Duplicate/Tool/SimpleNodeData.h"

namespace {

// The pointer form of dynamic_cast yields null for another class instead of throwing, and the
// callers test for that.
const SimpleNodeData* asSimple(const TreeNodeData& data) { return dynamic_cast<const SimpleNodeData*>(&data); }

template <typename T>
int order(const T& one, const T& other)
{
    // Needs only operator<, and avoids subtracting, which would wrap for unsigned sizes.
    return one < other ? -1 : (other < one ? 1 : 0);
}

int byName(const SimpleNodeData& one, const TreeNodeData& other)
{
    const SimpleNodeData* data = asSimple(other);
    if (!data)
        return -1;
    // Case-sensitive order puts "Z" before "a".
    const int result = QString::compare(one.name, data->name, Qt::CaseSensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int bySize(const SimpleNodeData& one, const TreeNodeData& other)
{
    const SimpleNodeData* data = asSimple(other);
    return data ? order(one.fileSize, data->fileSize) : -1;
}

int byDate(const SimpleNodeData& one, const TreeNodeData& other)
{
    const SimpleNodeData* data = asSimple(other);
    if (!data)
        return -1;
    // An invalid date sorts before every valid one and two invalid dates are equal, which keeps
    // the order consistent for the sort.
    if (!one.ModificationDate.isValid() || !data->ModificationDate.isValid())
        return one.ModificationDate.isValid() == data->ModificationDate.isValid() ? 0
                                                                                    : (one.ModificationDate.isValid() ? 1 : -1);
    return order(one.ModificationDate, data->ModificationDate);
}

} // namespace

SimpleNodeData::SimpleNodeData(const QString& itemName, bool leaf) : name(itemName), isLeaf(leaf), isExpandable(!leaf) {}

std::shared_ptr<SimpleNodeData> SimpleNodeData::leafDataWithName(const QString& name)
{
    return std::make_shared<SimpleNodeData>(name, true);
}

std::shared_ptr<SimpleNodeData> SimpleNodeData::groupDataWithName(const QString& name)
{
    return std::make_shared<SimpleNodeData>(name, false);
}

int SimpleNodeData::compareName(const TreeNodeData& other) const { return byName(*this, other); }
int SimpleNodeData::compareSize(const TreeNodeData& other) const { return bySize(*this, other); }
int SimpleNodeData::compareDate(const TreeNodeData& other) const { return byDate(*this, other); }

int SimpleNodeData::compareNameR(const TreeNodeData& other) const
{
    // The cast is checked here because the swapped call needs a SimpleNodeData as its left
    // operand. For sizes 3 and 5, compareSize gives -1 and compareSizeR gives 1.
    const SimpleNodeData* data = asSimple(other);
    return data ? byName(*data, *this) : 1;
}

int SimpleNodeData::compareSizeR(const TreeNodeData& other) const
{
    const SimpleNodeData* data = asSimple(other);
    return data ? bySize(*data, *this) : 1;
}

int SimpleNodeData::compareDateR(const TreeNodeData& other) const
{
    const SimpleNodeData* data = asSimple(other);
    return data ? byDate(*data, *this) : 1;
}
