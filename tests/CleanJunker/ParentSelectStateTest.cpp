// The two rules by which a node takes its state from its children, side by side: the selection's
// (JunkSelection) and the chat-application scan's first states (FastCleanScanFile::updateNodeStates).

#include "RightView/CleanJunker/Tool/ParentSelectState.h"

#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A node in state own with one child per state.
std::unique_ptr<KwTreeNode> parentOf(const std::vector<qint32>& children, qint32 own)
{
    auto parent = std::make_unique<KwTreeNode>();
    parent->setSelectState(own);
    for (qint32 state : children) {
        auto child = std::make_unique<KwTreeNode>();
        child->setSelectState(state);
        parent->appendChild(std::move(child));
    }
    return parent;
}

TEST(ParentSelectStateTest, APartlySelectedChildCountsAsSomeSelectionOrAsNone)
{
    struct Row {
        std::vector<qint32> children;
        qint32 partlyMakesPartly;  // the selection's rule
        qint32 partlyAsUnselected; // the chat scan's rule
    };
    const Row rows[] = {
        {{1, 1}, 1, 1}, {{1}, 1, 1},       {{1, 2}, 2, 2},    {{1, 1, 2}, 2, 2}, {{0, 1}, 2, 2},
        {{2, 2}, 2, 0}, {{2}, 2, 0},       {{0, 2}, 2, 0},    {{0, 0}, 0, 0},
        {{}, 7, 7}, // no children: the node keeps its own state
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.children));
        const auto node = parentOf(row.children, 7);
        EXPECT_EQ(ParentSelectState::partlyChildMakesParentPartly(*node), row.partlyMakesPartly);
        EXPECT_EQ(ParentSelectState::partlyChildCountsAsUnselected(*node), row.partlyAsUnselected);

        // Each user of a rule gives the parent that rule's answer.
        auto selection = std::make_unique<KwTreeNode>();
        KwTreeNode* selectionParent = selection->appendChild(parentOf(row.children, 7));
        JunkSelection::refreshSelectionStateForNode(selection.get());
        EXPECT_EQ(selectionParent->selectState(), row.partlyMakesPartly);

        auto chat = std::make_unique<KwTreeNode>();
        KwTreeNode* chatParent = chat->appendChild(parentOf(row.children, 7));
        FastCleanScanFile::updateNodeStates(chat.get());
        EXPECT_EQ(chatParent->selectState(), row.partlyAsUnselected);
    }
}

} // namespace
