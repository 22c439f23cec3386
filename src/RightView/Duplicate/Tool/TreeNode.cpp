/*
 * A tree whose nodes own their children through shared pointers and point back to the parent with
 * a plain pointer, so there is no ownership cycle. Insertion and removal keep the two directions
 * in step, while the ancestor queries walk the parent pointers upwards. Sorting reorders the
 * children at every level and leaves the parent links alone.
 */
#include "RightView/Duplicate/Tool/TreeNode.h"

#include <algorithm>

TreeNodePtr TreeNode::treeNodeWithData(std::shared_ptr<TreeNodeData> data)
{
    return std::make_shared<TreeNode>(std::move(data), nullptr, std::vector<TreeNodePtr>());
}

TreeNode::TreeNode(std::shared_ptr<TreeNodeData> data, TreeNode* parent, const std::vector<TreeNodePtr>& children)
    : m_nodeParent(parent), m_nodeData(std::move(data)), m_nodeChildren(children)
{
}

void TreeNode::insertChild(const TreeNodePtr& child, qint32 index)
{
    if (!child)
        return;
    // Out-of-range positions are clamped: with 3 children, index 9 appends and -1 puts the child
    // first.
    index = std::clamp<qint32>(index, 0, numberOfChildren());
    m_nodeChildren.insert(m_nodeChildren.begin() + index, child);
    child->m_nodeParent = this;
}

void TreeNode::_removeChildrenIdenticalTo(const std::vector<TreeNode*>& children)
{
    // The parent links are cleared before anything is erased, because erasing may release the last
    // owner of a child and leave its pointer dangling.
    for (TreeNode* child : children)
        if (child)
            child->m_nodeParent = nullptr;
    for (TreeNode* child : children)
        m_nodeChildren.erase(std::remove_if(m_nodeChildren.begin(), m_nodeChildren.end(),
                                            [child](const TreeNodePtr& node) { return node.get() == child; }),
                             m_nodeChildren.end());
}

void TreeNode::removeChild(TreeNode* child)
{
    // Without this check, a node belonging to another parent would have its parent link cleared
    // while still listed there.
    if (indexOfChild(child) < 0)
        return;
    _removeChildrenIdenticalTo({child});
}

void TreeNode::removeFromParent()
{
    // The parent may hold the last reference, so this node can be destroyed by the call; a caller
    // that still needs it must keep its own TreeNodePtr.
    if (m_nodeParent)
        m_nodeParent->removeChild(this);
}

qint32 TreeNode::indexOfChild(const TreeNode* child) const
{
    for (size_t i = 0; i < m_nodeChildren.size(); ++i)
        if (m_nodeChildren[i].get() == child)
            return qint32(i);
    return -1;
}

TreeNodePtr TreeNode::firstChild() const { return m_nodeChildren.empty() ? nullptr : m_nodeChildren.front(); }
TreeNodePtr TreeNode::lastChild() const { return m_nodeChildren.empty() ? nullptr : m_nodeChildren.back(); }

TreeNodePtr TreeNode::childAtIndex(qint32 index) const
{
    return index >= 0 && index < numberOfChildren() ? m_nodeChildren[size_t(index)] : nullptr;
}

bool TreeNode::isDescendantOfNode(const TreeNode* node) const
{
    // The walk starts at the node itself, so a node counts as its own descendant.
    for (const TreeNode* current = this; current; current = current->m_nodeParent)
        if (current == node)
            return true;
    return false;
}

bool TreeNode::isDescendantOfNodeInArray(const std::vector<TreeNode*>& nodes) const
{
    return std::any_of(nodes.begin(), nodes.end(), [this](const TreeNode* node) { return isDescendantOfNode(node); });
}

std::vector<TreeNode*> TreeNode::minimumNodeCoverFromNodesInArray(const std::vector<TreeNode*>& nodes)
{
    std::vector<TreeNode*> cover;
    for (TreeNode* node : nodes) {
        if (!node)
            continue;
        // Each node is replaced by the root of its tree, listed once in order of first appearance;
        // two siblings under r give just {r}.
        TreeNode* top = node;
        while (top->m_nodeParent)
            top = top->m_nodeParent;
        if (std::find(cover.begin(), cover.end(), top) == cover.end())
            cover.push_back(top);
    }
    return cover;
}

void TreeNode::sortDeeply(int (TreeNodeData::*compare)(const TreeNodeData&) const)
{
    // The stable sort keeps the previous order among equal nodes, in descending sorts too, as
    // those use the R comparisons instead of reversing the list. Every node below this one must
    // have data, because it is dereferenced unchecked.
    std::stable_sort(m_nodeChildren.begin(), m_nodeChildren.end(), [compare](const TreeNodePtr& a, const TreeNodePtr& b) {
        return ((*a->m_nodeData).*compare)(*b->m_nodeData) < 0;
    });
    for (const TreeNodePtr& child : m_nodeChildren)
        child->sortDeeply(compare);
}

void TreeNode::acendingSortName() { sortDeeply(&TreeNodeData::compareName); }
void TreeNode::acendingSortSize() { sortDeeply(&TreeNodeData::compareSize); }
void TreeNode::acendingSortDate() { sortDeeply(&TreeNodeData::compareDate); }
void TreeNode::decendingSortName() { sortDeeply(&TreeNodeData::compareNameR); }
void TreeNode::decendingSortSize() { sortDeeply(&TreeNodeData::compareSizeR); }
void TreeNode::decendingSortDate() { sortDeeply(&TreeNodeData::compareDateR); }

QString TreeNode::description() const
{
    return QStringLiteral("{%1}").arg(m_nodeData ? m_nodeData->description() : QString());
}
