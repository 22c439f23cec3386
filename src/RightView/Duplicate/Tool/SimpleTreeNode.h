#pragma once

#include "RightView/Duplicate/Tool/SimpleNodeData.h"
#include "RightView/Duplicate/Tool/TreeNode.h"

#include <QVariantMap>
#include <memory>

// A node of the duplicate result tree, carrying SimpleNodeData.
class SimpleTreeNode : public TreeNode
{
public:
    explicit SimpleTreeNode(std::shared_ptr<SimpleNodeData> data);

    // A tree from a dictionary: "Group" names the root group, "Entries" lists its children (a
    // dictionary becomes a subtree the same way, anything else a leaf named by it), in order.
    static std::shared_ptr<SimpleTreeNode> treeFromDictionary(const QVariantMap& dictionary);

    // The node's data (every node of the result is a SimpleTreeNode).
    SimpleNodeData& data() const { return *static_cast<SimpleNodeData*>(nodeData().get()); }
    static SimpleNodeData& dataOf(const TreeNode* node) { return static_cast<const SimpleTreeNode*>(node)->data(); }
};
