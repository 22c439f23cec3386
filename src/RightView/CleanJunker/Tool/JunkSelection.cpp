/*
 * Each function works directly on the nodes of the tree it is given and keeps nothing between
 * calls. A choice spreads down through setChildrenSelectState and up through
 * updateParentNodeStates, while refreshSelectionStateForNode rebuilds the inner states from the
 * leaves. The statistics read leaves alone, but toggleCategory and hasSelectedDirectChild trust
 * the states of the direct children, so those must be current before the call.
 */
#include "RightView/CleanJunker/Tool/JunkSelection.h"

#include "Platform/LocalizedCompare.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"
#include "RightView/CleanJunker/Tool/ParentSelectState.h"

#include <algorithm>
#include <array>

namespace {

// Needs a non-null node. An inner child is only descended into, so its own size and state add
// nothing. A folder with a selected leaf of 5 bytes and an unselected one of 7 adds 1 to the
// selected count, 5 to the size and 2 to the total.
void collectStats(const KwTreeNode* node, qint32* selectCount, quint64* selectSize, qint32* totalCount)
{
    for (const std::unique_ptr<KwTreeNode>& child : node->detailChildren()) {
        if (!child->detailChildren().empty()) {
            collectStats(child.get(), selectCount, selectSize, totalCount);
            continue;
        }
        if (totalCount)
            ++*totalCount;
        if (child->selectState() != 1)
            continue;
        if (selectCount)
            ++*selectCount;
        // A negative size counts as 0; cast to unsigned as it is, it would become a huge number.
        if (selectSize)
            *selectSize += quint64(std::max<qint64>(child->nodeSize(), 0));
    }
}

// The place of an application's part in the fixed order; titles not listed come after all listed.
int applicationPartRank(const QString& title)
{
    static const std::array<QString, 6> order = {
        QStringLiteral("库"),   QStringLiteral("数据包"), QStringLiteral("支持文件"),
        QStringLiteral("缓存"), QStringLiteral("日志"),   QStringLiteral("配置文件"),
    };
    // An unlisted title leaves found at end(), which gives rank 6, one past the last listed index
    // 5. Unlisted titles thus tie, and the stable sort keeps their present order.
    const auto found = std::find(order.begin(), order.end(), title);
    return int(found - order.begin());
}

int compareTitles(const KwTreeNode& a, const KwTreeNode& b)
{
    return LocalizedCompare::localizedStandardCompare(a.title(), b.title());
}

} // namespace

void JunkSelection::collectSelectionStats(const KwTreeNode* node, qint32* selectCount, quint64* selectSize,
                                          qint32* totalCount)
{
    if (node)
        collectStats(node, selectCount, selectSize, totalCount);
}

void JunkSelection::collectSelectedStats(const KwTreeNode* node, qint32* selectCount, quint64* selectSize)
{
    collectSelectionStats(node, selectCount, selectSize, nullptr);
}

void JunkSelection::setChildrenSelectState(qint32 state, KwTreeNode* node)
{
    if (!node)
        return;
    for (const std::unique_ptr<KwTreeNode>& child : node->detailChildren()) {
        child->setSelectState(state);
        setChildrenSelectState(state, child.get());
    }
}

qint32 JunkSelection::refreshSelectionStateForNode(KwTreeNode* node)
{
    if (!node)
        return 0;
    if (node->detailChildren().empty())
        return node->selectState();
    // Children come first because the parent's state is derived from theirs: leaves 1 and 0 make
    // their folder 2, which in turn makes the folder above 2.
    for (const std::unique_ptr<KwTreeNode>& child : node->detailChildren())
        refreshSelectionStateForNode(child.get());
    node->setSelectState(ParentSelectState::partlyChildMakesParentPartly(*node));
    return node->selectState();
}

void JunkSelection::updateParentNodeStates(KwTreeNode* node)
{
    // Goes from the nearest ancestor outwards, since each one reads the state just set below it.
    // Siblings along the way are read, not recomputed.
    for (KwTreeNode* parent = node ? node->parentNode() : nullptr; parent; parent = parent->parentNode())
        parent->setSelectState(ParentSelectState::partlyChildMakesParentPartly(*parent));
}

void JunkSelection::toggleCategory(KwTreeNode* root)
{
    if (!root)
        return;
    const auto& children = root->detailChildren();
    const bool allSelected = std::all_of(children.begin(), children.end(),
                                         [](const std::unique_ptr<KwTreeNode>& c) { return c->selectState() == 1; });
    setChildrenSelectState(allSelected ? 0 : 1, root);
}

void JunkSelection::toggleSelectAllOrNone(KwTreeNode* root)
{
    if (!root || root->detailChildren().empty())
        return;
    qint32 selected = 0;
    qint32 total = 0;
    collectSelectionStats(root, &selected, nullptr, &total);
    // With 3 of 5 leaves selected everything becomes 1, with 5 of 5 everything becomes 0. Root's
    // own state is left as it was.
    setChildrenSelectState(selected < total ? 1 : 0, root);
}

qint32 JunkSelection::toggleLine(KwTreeNode* node)
{
    if (!node)
        return 0;
    const qint32 state = node->selectState() == 1 ? 0 : 1;
    node->setSelectState(state);
    setChildrenSelectState(state, node);
    // Must follow the change of node's own state, which the parent's new state is derived from.
    updateParentNodeStates(node);
    return state;
}

bool JunkSelection::hasSelectedDirectChild(const KwTreeNode* root)
{
    if (!root)
        return false;
    const auto& children = root->detailChildren();
    return std::any_of(children.begin(), children.end(),
                       [](const std::unique_ptr<KwTreeNode>& c) { return c->selectState() != 0; });
}

void JunkSelection::sortApplicationNode(KwTreeNode* node, SortKey key, bool ascending)
{
    if (!node)
        return;
    KwTreeNode::NodeList& children = node->detailChildren();
    using Child = std::unique_ptr<KwTreeNode>;
    switch (node->residualRole()) {
    case KwTreeNode::ResidualRole::Section:
        // The leftovers stay in name order whatever the user sorts by.
        std::stable_sort(children.begin(), children.end(),
                         [](const Child& a, const Child& b) { return compareTitles(*a, *b) < 0; });
        break;
    case KwTreeNode::ResidualRole::App:
        std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
            return applicationPartRank(a->title()) < applicationPartRank(b->title());
        });
        break;
    default:
        // Titles that compare equal answer false in both directions, as a strict ordering
        // requires. By size descending, b (10), a (30), a (10) become a (30), a (10), b (10).
        std::stable_sort(children.begin(), children.end(), [key, ascending](const Child& a, const Child& b) {
            if (key == SortKey::NodeSize && a->nodeSize() != b->nodeSize())
                return ascending ? a->nodeSize() < b->nodeSize() : a->nodeSize() > b->nodeSize();
            const int order = compareTitles(*a, *b);
            // With the size key, equal sizes fall back to names in ascending order.
            return (key == SortKey::Title && !ascending) ? order > 0 : order < 0;
        });
        break;
    }
    // Each inner child picks its order by its own role. Sorting moves only the owning pointers, so
    // node addresses and parent links stay valid, but positions in the list do not.
    for (const Child& child : children) {
        if (!child->detailChildren().empty())
            sortApplicationNode(child.get(), key, ascending);
    }
}
