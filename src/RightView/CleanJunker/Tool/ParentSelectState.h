#pragma once

#include <QtGlobal>

class KwTreeNode;

// The state a node with children takes from them (0 not selected, 1 selected, 2 partly selected).
// The junk cleaner has two such rules. Both give 1 when every child is 1, and both give 2 when
// some children are 1 and others are not; they differ only in what a partly selected child (2)
// counts as:
//
//   children  | partlyChildMakesParentPartly | partlyChildCountsAsUnselected
//   1, 1      | 1                            | 1
//   1, 2      | 2                            | 2
//   2, 2      | 2                            | 0
//   0, 2      | 2                            | 0
//   0, 0      | 0                            | 0
//
// A node without children keeps its own state under both rules.
//
// The check-box image of each state is CheckBoxImage::forSelectCode (Public/CheckBoxImage.h), shared
// by every page's lists.
class ParentSelectState
{
public:
    ParentSelectState() = delete;

    // The rule of the selection a user changes (JunkSelection: the detail outline, the overview
    // rows, the clean): a partly selected child makes its parent partly selected, so a choice made
    // deep down always shows on every line above it.
    static qint32 partlyChildMakesParentPartly(const KwTreeNode& node);

    // The rule the chat-application scan gives its first states with: a partly selected child
    // counts as not selected, so a parent is partly selected only when some child is wholly so.
    static qint32 partlyChildCountsAsUnselected(const KwTreeNode& node);
};
