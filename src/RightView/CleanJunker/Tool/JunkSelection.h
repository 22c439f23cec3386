#pragma once

#include <QtGlobal>

class KwTreeNode;

// The selection rules of the junk cleaner's trees: the check state of every node (0 not selected,
// 1 selected, 2 partly selected), the statistics the overview and the detail screen show, and the
// order of the application-junk category. A leaf is a node without children; a selected leaf is a
// leaf in state 1.
//
// Plain functions over a tree: no locking. The page calls them on the main thread, the clean worker
// while the page keeps its controls disabled.
class JunkSelection
{
public:
    JunkSelection() = delete;

    // Walks every node below node (not node itself) and adds to the outputs: each leaf 1 to
    // *totalCount, each selected leaf also 1 to *selectCount and its nodeSize to *selectSize.
    // The states of inner nodes are not read. Any output may be nullptr; the caller starts them at 0.
    static void collectSelectionStats(const KwTreeNode* node, qint32* selectCount, quint64* selectSize,
                                      qint32* totalCount);
    // The same without the leaf count.
    static void collectSelectedStats(const KwTreeNode* node, qint32* selectCount, quint64* selectSize);

    // Downwards: every node below node, inner nodes and leaves, gets state; node itself keeps its own.
    static void setChildrenSelectState(qint32 state, KwTreeNode* node);

    // Full recomputation from the leaves up: a leaf keeps its state; a node with children takes
    // ParentSelectState::partlyChildMakesParentPartly (1 when every child is 1, else 2 when some
    // child is 1 or 2, else 0). Answers node's new state.
    static qint32 refreshSelectionStateForNode(KwTreeNode* node);

    // Upwards: node's parent takes ParentSelectState::partlyChildMakesParentPartly, then the
    // parent's parent, and so on to the root. Nothing when node has no parent.
    static void updateParentNodeStates(KwTreeNode* node);

    // The check box of a category's overview row: when every direct child of root is 1 (also when
    // root has none) every node below root becomes 0, else every node below root becomes 1. A partly
    // selected child counts as not selected, so the click then selects everything.
    static void toggleCategory(KwTreeNode* root);

    // The select-all box of the detail screen: when fewer leaves are selected than there are, every
    // node below root becomes 1, else 0. Nothing when root has no children.
    static void toggleSelectAllOrNone(KwTreeNode* root);

    // The check box of one line: 1 becomes 0, anything else 1 (a partly selected line becomes
    // wholly selected); every node below follows, then the ancestors are updated. Answers the new
    // state.
    static qint32 toggleLine(KwTreeNode* node);

    // Whether the clean button is enabled for root: some direct child is in a state other than 0.
    static bool hasSelectedDirectChild(const KwTreeNode* root);

    enum class SortKey { Title, NodeSize };
    // The order of the application-junk category, applied in place to node and every node below.
    // The children of the leftovers section are ordered by title ascending, the parts of one removed
    // application in the fixed order "库", "数据包", "支持文件", "缓存", "日志", "配置文件" (other
    // titles after them), and every other node's children by key in the given direction: by title,
    // or by nodeSize and then by title ascending. Titles compare as a file browser compares names.
    static void sortApplicationNode(KwTreeNode* node, SortKey key, bool ascending);
};
