#pragma once

#include <QString>

// The data of a node of the generic tree. The comparisons of the base answer ascending (-1) for
// the plain forms and descending (1) for the reversed ones, whatever the argument; kinds of data
// that can be sorted replace them.
class TreeNodeData
{
public:
    virtual ~TreeNodeData() = default;

    virtual int compareName(const TreeNodeData& other) const;
    virtual int compareSize(const TreeNodeData& other) const;
    virtual int compareDate(const TreeNodeData& other) const;
    virtual int compareNameR(const TreeNodeData& other) const;
    virtual int compareSizeR(const TreeNodeData& other) const;
    virtual int compareDateR(const TreeNodeData& other) const;

    virtual QString description() const;
};
