/*
 * Builds result nodes, either singly around given data or as a whole tree by recursing through
 * nested dictionaries.
 */
#include "RightView/Duplicate/Tool/SimpleTreeNode.h"

SimpleTreeNode::SimpleTreeNode(std::shared_ptr<SimpleNodeData> data) : TreeNode(std::move(data), nullptr, {}) {}

std::shared_ptr<SimpleTreeNode> SimpleTreeNode::treeFromDictionary(const QVariantMap& dictionary)
{
    // A missing "Group" gives an empty name, and missing "Entries" a root without children.
    auto root = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(dictionary.value(QStringLiteral("Group")).toString()));
    const QVariantList entries = dictionary.value(QStringLiteral("Entries")).toList();
    for (const QVariant& entry : entries) {
        TreeNodePtr child;
        if (entry.typeId() == QMetaType::QVariantMap)
            child = treeFromDictionary(entry.toMap());
        else
            child = std::make_shared<SimpleTreeNode>(SimpleNodeData::leafDataWithName(entry.toString()));
        // Inserting at the current count appends, which keeps the entries' order, and insertChild
        // sets the parent link.
        root->insertChild(child, root->numberOfChildren());
    }
    return root;
}
