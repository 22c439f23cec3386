#include "RightView/CleanJunker/Tool/ParentSelectState.h"

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

namespace {

// 1 when every child is 1, 0 when no child counts as some selection, else 2. A child counts as
// some selection when it is 1, or 2 if partlyCounts.
qint32 stateFromChildren(const KwTreeNode& node, bool partlyCounts)
{
    const auto& children = node.detailChildren();
    if (children.empty())
        return node.selectState();
    bool all = true;
    bool some = false;
    for (const std::unique_ptr<KwTreeNode>& child : children) {
        const qint32 state = child->selectState();
        all = all && state == 1;
        some = some || state == 1 || (partlyCounts && state == 2);
    }
    return all ? 1 : some ? 2 : 0;
}

} // namespace

qint32 ParentSelectState::partlyChildMakesParentPartly(const KwTreeNode& node)
{
    return stateFromChildren(node, true);
}

qint32 ParentSelectState::partlyChildCountsAsUnselected(const KwTreeNode& node)
{
    return stateFromChildren(node, false);
}
