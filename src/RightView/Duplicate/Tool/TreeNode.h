#pragma once

#include "RightView/Duplicate/Tool/TreeNodeData.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TreeNode;
using TreeNodePtr = std::shared_ptr<TreeNode>;

// A node of an ordered tree. A node owns its children; its parent is a plain back reference. A node
// may be held by two trees at once (a duplicate group lies in the whole result and in its category);
// it then names as parent the tree that inserted it last.
class TreeNode
{
public:
    static TreeNodePtr treeNodeWithData(std::shared_ptr<TreeNodeData> data);
    TreeNode(std::shared_ptr<TreeNodeData> data, TreeNode* parent, const std::vector<TreeNodePtr>& children);
    virtual ~TreeNode() = default;

    const std::shared_ptr<TreeNodeData>& nodeData() const { return m_nodeData; }
    void setNodeData(std::shared_ptr<TreeNodeData> data) { m_nodeData = std::move(data); }
    TreeNode* nodeParent() const { return m_nodeParent; }
    void setNodeParent(TreeNode* parent) { m_nodeParent = parent; }

    // Inserts child at index (clamped to the ends) and makes this node its parent.
    void insertChild(const TreeNodePtr& child, qint32 index);
    // Clears each one's parent, then removes each from the children by identity.
    void _removeChildrenIdenticalTo(const std::vector<TreeNode*>& children);
    // Removes child when it is one of the children; anything else is left alone.
    void removeChild(TreeNode* child);
    void removeFromParent();

    qint32 indexOfChild(const TreeNode* child) const;
    qint32 indexOfChildIdenticalTo(const TreeNode* child) const { return indexOfChild(child); }
    qint32 numberOfChildren() const { return qint32(m_nodeChildren.size()); }
    const std::vector<TreeNodePtr>& children() const { return m_nodeChildren; }
    TreeNodePtr firstChild() const;
    TreeNodePtr lastChild() const;
    TreeNodePtr childAtIndex(qint32 index) const;
    // This node is node or lies below it.
    bool isDescendantOfNode(const TreeNode* node) const;
    bool isDescendantOfNodeInArray(const std::vector<TreeNode*>& nodes) const;
    // The topmost ancestor of each node (a node without parent is its own), each once, in the order
    // first reached.
    static std::vector<TreeNode*> minimumNodeCoverFromNodesInArray(const std::vector<TreeNode*>& nodes);

    // Sort the children, then every child's children, down the subtree.
    void acendingSortName();
    void acendingSortSize();
    void acendingSortDate();
    void decendingSortName();
    void decendingSortSize();
    void decendingSortDate();

    int compareName(const TreeNode& other) const { return m_nodeData->compareName(*other.m_nodeData); }
    int compareSize(const TreeNode& other) const { return m_nodeData->compareSize(*other.m_nodeData); }
    int compareDate(const TreeNode& other) const { return m_nodeData->compareDate(*other.m_nodeData); }

    QString description() const;

private:
    void sortDeeply(int (TreeNodeData::*compare)(const TreeNodeData&) const);

    TreeNode* m_nodeParent = nullptr;
    std::shared_ptr<TreeNodeData> m_nodeData;
    std::vector<TreeNodePtr> m_nodeChildren;
};
