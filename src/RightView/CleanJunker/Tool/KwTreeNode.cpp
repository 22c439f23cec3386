#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <algorithm>

void KwTreeNode::setDetailChildren(NodeList children)
{
    m_detailChildren = std::move(children);
    for (const std::unique_ptr<KwTreeNode>& child : m_detailChildren)
        child->m_parentNode = this;
}

KwTreeNode* KwTreeNode::appendChild(std::unique_ptr<KwTreeNode> child)
{
    child->m_parentNode = this;
    m_detailChildren.push_back(std::move(child));
    return m_detailChildren.back().get();
}

std::unique_ptr<KwTreeNode> KwTreeNode::removeChild(KwTreeNode* child)
{
    const auto found = std::find_if(m_detailChildren.begin(), m_detailChildren.end(),
                                    [child](const std::unique_ptr<KwTreeNode>& c) { return c.get() == child; });
    if (found == m_detailChildren.end())
        return nullptr;
    std::unique_ptr<KwTreeNode> taken = std::move(*found);
    m_detailChildren.erase(found);
    taken->m_parentNode = nullptr;
    return taken;
}
